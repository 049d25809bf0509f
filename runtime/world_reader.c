/* The readings of standard input that a host makes without a run, each as
 * the simulator reads it: the worlds (zevarev_read_worlds), through the
 * simulator's own runs() and read_world, with each world handed over where
 * a run would start running it, and an input error coming back here where
 * it would end the process; and the words after the runs
 * (zevarev_read_rest). */

/* While the worlds are read: who takes each, and where an input error, or
 * a taker that stops the reading, comes back to. */
int (*world_taker)(void *data, int run, int size, const int *cells, int count);
void *world_taker_data;
jmp_buf *input_catcher;
/* What the catcher is given when the taker stopped the reading. */
#define READING_STOPPED 2

int hosted_reading_worlds(void)
{
    return world_taker != NULL;
}

/* The strip of the world being handed over, the taker's until it returns
 * or lets it go. */
int *handed_strip;

void zevarev_let_world_go(void)
{
    free(handed_strip);
    handed_strip = NULL;
}

/* The taker may run the world, which makes a strip of its own and sets the
 * run's number and size: the reading goes on from them as they were. */
int hosted_world_read(void)
{
    const int *cells = size > 0 ? world : NULL;
    int read_run = run_number;
    int read_size = size;
    int taken;

    if (world_taker == NULL)
        return 0;
    /* The room for the cells as the loop watch keeps them serves a run
     * alone: it goes at once. */
    handed_strip = alloc_world;
    free(saved_cells);
    alloc_world = NULL;
    world = NULL;
    saved = NULL;
    saved_cells = NULL;
    taken =
        world_taker(world_taker_data, read_run, read_size, cells, read_size > 0 ? read_size : 0);
    zevarev_let_world_go();
    run_number = read_run;
    size = read_size;
    if (!taken)
        longjmp(*input_catcher, READING_STOPPED);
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

int zevarev_read_worlds(int (*take_world)(void *data, int run, int size, const int *cells,
                                          int count),
                        void *data)
{
    jmp_buf catcher;
    /* Set on both sides of the setjmp: volatile, so that it survives. */
    volatile int outcome = 0;

    reading_starts();
    world_taker = take_world;
    world_taker_data = data;
    input_catcher = &catcher;
    switch (setjmp(catcher)) {
    case 0:
        runs();
        outcome = 1;
        break;
    case READING_STOPPED:
        outcome = -1;
        break;
    default:
        break;
    }
    input_catcher = NULL;
    world_taker = NULL;
    /* An input error inside a world leaves its strip, with the cells read
     * before it. */
    if (outcome == 0 && zevarev_last_error.kind == ZEVAREV_KIND_CellExpected)
        (void)take_world(data, run_number, size, world, zevarev_input_error.cell - 1);
    release_strip();
    return outcome;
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
