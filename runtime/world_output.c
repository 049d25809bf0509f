/* A world line is built in this buffer and written in large pieces: worlds
 * of millions of cells would otherwise cost a formatted write per cell. */
char line_buffer[4096];
int line_used;

void trace_lost(void) NEVER_RETURNS;

void line_flush(FILE *f)
{
    fwrite(line_buffer, 1, (size_t)line_used, f);
    line_used = 0;
    if (f == stderr && trace_on && ferror(stderr))
        trace_lost();
}

ROBOT_INLINE void line_char(FILE *f, int c)
{
    if (line_used == (int)sizeof line_buffer)
        line_flush(f);
    line_buffer[line_used++] = (char)c;
}

/* The number in decimal, as "%d" writes it. */
void line_number(FILE *f, int n)
{
    char digits[16];
    int count = 0;
    unsigned int magnitude = n < 0 ? 0u - (unsigned int)n : (unsigned int)n;

    do {
        digits[count++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (n < 0)
        line_char(f, '-');
    while (count > 0)
        line_char(f, digits[--count]);
}

/* The world line: the cells from the first rock to the last, and with
 * include_pos also the robot's cell, written between "<" and ">". After a
 * move out of the strip the robot stands one cell beyond it; that cell is
 * shown as empty and never read. */
void print_world(FILE *f, int include_pos)
{
    int low = rock_low;
    int high = rock_high;
    int robot = 0;
    int space;
    int cell;
    int j;

    while (low <= high && alloc_world[low] == EMPTY)
        low++;
    while (high >= low && alloc_world[high] == EMPTY)
        high--;
    if (low > high) {
        low = alloc_size;
        high = -1;
    }
    if (include_pos) {
        robot = pos + alloc_offset;
        if (robot < low)
            low = robot;
        if (robot > high)
            high = robot;
    }
    space = include_pos;
    /* j stops at high without stepping past it: high may be the largest int. */
    for (j = low; j <= high; j++) {
        if (include_pos && j == robot)
            line_char(f, '<');
        else if (space)
            line_char(f, ' ');
        else
            space = 1;
        cell = j >= 0 && j < alloc_size ? alloc_world[j] : EMPTY;
        if (cell == EMPTY)
            line_char(f, '-');
        else
            line_number(f, cell);
        if (include_pos && j == robot) {
            line_char(f, '>');
            space = 0;
        }
        if (j == high)
            break;
    }
    line_char(f, '\n');
    line_flush(f);
}

