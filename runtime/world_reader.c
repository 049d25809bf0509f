/* The readings of standard input that a host makes without a run, each as
 * the simulator reads it: one number (zevarev_read_input_number in
 * interpreter.h); the worlds (zevarev_read_worlds), through the simulator's
 * own runs() and read_world, with each world handed over where a run would
 * start running it, and an input error coming back here where it would end
 * the process; and the words after the runs (zevarev_read_rest). */

int zevarev_read_input_number(int *value, const char **found)
{
    /* A word of FOUND_MAX characters of four bytes each, quotes, "..." and
     * the words after a number out of range. */
    static char text[4 * FOUND_MAX + 40];
    const char *more;
    int status = read_number(stdin, value);

    if (status == READ_OK)
        return 1;
    /* What was found, for a hint; the caller knows what it expected. */
    zevarev_input_error.found = status == READ_END     ? ZEVAREV_FOUND_END
                                : status == READ_ERROR ? ZEVAREV_FOUND_READ_ERROR
                                : status == READ_BAD   ? ZEVAREV_FOUND_WORD
                                                       : ZEVAREV_FOUND_RANGE;
    zevarev_input_error.offset = in_word_start;
    zevarev_input_error.word = found_text;
    more = found_count > FOUND_MAX ? "..." : "";
    if (status == READ_END)
        *found = "end of input";
    else if (status == READ_ERROR)
        *found = "a read error";
    text[0] = '\0';
    if (status == READ_BAD)
        strcat(strcat(strcat(strcat(text, "\""), found_text), "\""), more);
    else if (status == READ_RANGE)
        strcat(strcat(strcat(text, found_text), more), ", which is out of range");
    if (status == READ_BAD || status == READ_RANGE)
        *found = text;
    return 0;
}

/* While the worlds are read: who takes each, and where an input error
 * comes back to. */
void (*world_taker)(void *data, int run, int size, const int *cells, int count);
void *world_taker_data;
jmp_buf *input_catcher;

int hosted_world_read(void)
{
    if (world_taker == NULL)
        return 0;
    world_taker(world_taker_data, run_number, size, size > 0 ? world : NULL, size > 0 ? size : 0);
    release_strip();
    return 1;
}

void hosted_input_error_caught(void)
{
    if (input_catcher != NULL)
        longjmp(*input_catcher, 1);
}

/* The next read starts at the start of standard input, as a run's first:
 * with nothing in the buffer, whose every byte the next piece sets again. */
void reading_starts(void)
{
    in_buffer[0] = '\0';
    in_next = in_buffer;
    in_end = in_buffer;
    in_dirty = IN_SIZE + 2;
    in_failed = 0;
    in_started = 0;
    in_piece_start = 0;
    in_word_start = 0;
    runs_told = 0;
    run_number = 0;
    size = 0;
}

int zevarev_read_worlds(void (*take_world)(void *data, int run, int size, const int *cells,
                                           int count),
                        void *data)
{
    jmp_buf catcher;
    /* Set on both sides of the setjmp: volatile, so that it survives. */
    volatile int read_all = 0;

    reading_starts();
    world_taker = take_world;
    world_taker_data = data;
    input_catcher = &catcher;
    if (setjmp(catcher) == 0) {
        runs();
        read_all = 1;
    }
    input_catcher = NULL;
    world_taker = NULL;
    /* An input error inside a world leaves its strip, with the cells read
     * before it. */
    if (!read_all && zevarev_last_error.kind == ZEVAREV_KIND_CellExpected)
        take_world(data, run_number, size, world, zevarev_input_error.cell - 1);
    release_strip();
    return read_all;
}

/* What a run never reads: the words after the last world, or after a first
 * number below 1. A terminal's reader is not kept waiting for more: then
 * only the line already read is looked at. */
int zevarev_read_rest(int may_wait, struct zevarev_input_rest *rest)
{
    int status;
    int value;
    const char *p;

    memset(rest, 0, sizeof *rest);
    rest->runs = runs_told;
    rest->size = size;
    for (;;) {
        if (!may_wait) {
            for (p = in_next; p != in_end && is_blank((unsigned char)*p); p++)
                ;
            if (p == in_end)
                break;
        }
        status = read_number(stdin, &value);
        if (status == READ_END || status == READ_ERROR)
            break;
        if (rest->count == 0)
            rest->offset = in_word_start;
        if (rest->count == ZEVAREV_REST_WORDS) {
            rest->more = 1;
            break;
        }
        if (rest->count > 0)
            strcat(rest->text, " ");
        if (status == READ_OK)
            sprintf(rest->text + strlen(rest->text), "%d", value);
        else
            strcat(strcat(rest->text, found_text), found_count > FOUND_MAX ? "..." : "");
        rest->count++;
    }
    return rest->count;
}
