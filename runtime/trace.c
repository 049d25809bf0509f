/* ---- The step trace ----
 *
 * With ZEVAREV_TRACE set, standard error receives one line per event, for a
 * viewer to replay and for a person to read:
 *
 *   zevarev-trace 2                     the format, once at the start
 *   run 1 size 4 world 3 1 - 2          a run starts: its input cells
 *   7 L13 move_right pos=2              call 7 of the run, on line 13
 *   8 L14 pick_up_right right=1 cell=-  what the call changed
 *   9 L15 if_empty_right false          the result of a test
 *   10 L4 state walk                    a state is entered
 *   return L9 walk true                 a state returns, at line 9's return
 *   end 1 world 1 3 2                   the run's final world, as printed
 *   error L6 Robot has moved out of signal range.
 *
 * A step names what changed and nothing else: pos (the robot's position),
 * left and right (the grippers), cell (the cell under the robot) and
 * remembered; "-" is empty. The tests, remember and recall also give their
 * result. A state's line is written as the state is entered, before the
 * steps inside it, and its return line as it returns, after them: main's
 * too, before the run's end. A return line starts with a word, where a
 * step starts with its number. A builtin's line waits for the next event, when what it
 * changed is known: nothing but a builtin changes the robot or the world,
 * and a builtin's result follows from what it leaves behind. With the trace
 * on, every call goes to call_watch, which traces it.
 * A run-time error writes the step that failed, then the error line. The
 * trace builtin's line comes at once, before its dump ("  at line ..."). */

/* The builtin step whose line waits: its number in the run, its line, its
 * name, and what it may change as it was before the call. */
unsigned long trace_step;
int trace_line;
const char *trace_name;
int trace_pending;
int trace_pos;
int trace_gripper[2];
int trace_cell;
int trace_remembered;

/* The C names of what a call statement calls: "ZEVAREV_BUILTIN_" or
 * "ZEVAREV_STATE_" followed by the ZEVAREV name. */
#define BUILTIN_PREFIX 16
#define STATE_PREFIX 14
#define IS_STATE_NAME(name) ((name)[8] == 'S')

void line_text(FILE *f, const char *text)
{
    while (*text != '\0')
        line_char(f, *text++);
}

void line_unsigned(FILE *f, unsigned long n)
{
    char digits[24];
    int count = 0;

    do {
        digits[count++] = (char)('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count > 0)
        line_char(f, digits[--count]);
}

/* A cell or gripper: the rock's number, or "-" when empty. */
void line_content(FILE *f, int content)
{
    if (content == EMPTY)
        line_char(f, '-');
    else
        line_number(f, content);
}

void trace_change(const char *what, int content)
{
    line_char(stderr, ' ');
    line_text(stderr, what);
    line_char(stderr, '=');
    line_content(stderr, content);
}

int same_text(const char *a, const char *b)
{
    while (*a != '\0' && *a == *b) {
        a++;
        b++;
    }
    return *a == *b;
}

/* The result of the builtin `name` (without its prefix) that has just run,
 * as the table of operations says the trace shows it: NOT_SHOWN for those
 * that always give true. */
int builtin_result(const char *name)
{
#define RESULT_SHOWN(operation, does, shown) \
    if (same_text(name, #operation)) \
        return shown;
    ROBOT_OPERATIONS(RESULT_SHOWN)
#undef RESULT_SHOWN
    return NOT_SHOWN;
}

/* The start of a step's line: its number, its line and what it calls. */
void trace_step_head(int linenr, const char *name)
{
    line_unsigned(stderr, trace_step);
    line_text(stderr, " L");
    line_number(stderr, linenr);
    line_char(stderr, ' ');
    line_text(stderr, name);
}

/* Writes the waiting builtin step, if any, with what it changed. */
void trace_flush_step(void)
{
    const char *name;
    int result;

    /* No builtin has run yet when none waits: trace_name may be NULL. */
    if (!trace_pending)
        return;
    name = trace_name + BUILTIN_PREFIX;
    trace_pending = 0;
    trace_step_head(trace_line, name);
    if (pos != trace_pos) {
        line_text(stderr, " pos=");
        line_number(stderr, pos);
    }
    if (gripper[0] != trace_gripper[0])
        trace_change("left", gripper[0]);
    if (gripper[1] != trace_gripper[1])
        trace_change("right", gripper[1]);
    /* A move changes no cell, and after a move out of the strip the robot
     * stands where there is none. */
    if (pos == trace_pos && world[pos] != trace_cell)
        trace_change("cell", world[pos]);
    if (remembered != trace_remembered)
        line_text(stderr, remembered ? " remembered=true" : " remembered=false");
    result = builtin_result(name);
    if (result != NOT_SHOWN)
        line_text(stderr, result ? " true" : " false");
    line_char(stderr, '\n');
    line_flush(stderr);
}

/* Called once at the start: the trace's first line. The trace gets a large
 * buffer, since standard error writes each piece at once otherwise. */
void trace_start(void)
{
    const char *setting = getenv("ZEVAREV_TRACE");

    trace_on = setting != NULL && setting[0] != '\0';
    if (!trace_on)
        return;
    setvbuf(stderr, NULL, _IOFBF, 65536);
    fputs("zevarev-trace 2\n", stderr);
}

/* The trace could not be written: the run ends with status 1, as when the
 * worlds cannot be, after the worlds already printed are handed on. */
void trace_lost(void)
{
    trace_on = 0;
    (void)output_lost();
    fputs("Output error: standard error could not be written\n", stderr);
    exit(1);
}

void trace_start_run(void)
{
    int i;

    trace_step = 0;
    trace_pending = 0;
    line_text(stderr, "run ");
    line_number(stderr, run_number);
    line_text(stderr, " size ");
    line_number(stderr, size);
    line_text(stderr, " world");
    for (i = 0; i < size; i++) {
        line_char(stderr, ' ');
        line_content(stderr, world[i]);
    }
    line_char(stderr, '\n');
    line_flush(stderr);
}

/* A call statement starts. */
void trace_call(int linenr, const char *name)
{
    trace_flush_step();
    trace_step++;
    if (IS_STATE_NAME(name)) {
        trace_step_head(linenr, "state ");
        line_text(stderr, name + STATE_PREFIX);
        line_char(stderr, '\n');
        line_flush(stderr);
        return;
    }
    trace_line = linenr;
    trace_name = name;
    trace_pending = 1;
    trace_pos = pos;
    trace_gripper[0] = gripper[0];
    trace_gripper[1] = gripper[1];
    trace_cell = world[pos];
    trace_remembered = remembered;
    /* The trace builtin changes nothing; its line comes before its dump. */
    if (same_text(name + BUILTIN_PREFIX, "trace"))
        trace_flush_step();
}

/* The state `name` (its C name) returns `value` at the return statement
 * on line linenr. */
void trace_return(const char *name, int linenr, int value)
{
    trace_flush_step();
    line_text(stderr, "return L");
    line_number(stderr, linenr);
    line_char(stderr, ' ');
    line_text(stderr, name + STATE_PREFIX);
    line_text(stderr, value ? " true\n" : " false\n");
    line_flush(stderr);
}

void trace_end_run(void)
{
    trace_flush_step();
    line_text(stderr, "end ");
    line_number(stderr, run_number);
    line_text(stderr, " world ");
    print_world(stderr, 0);
    fflush(stderr);
}

void trace_error(const char *err, int linenr)
{
    trace_flush_step();
    line_text(stderr, "error L");
    line_number(stderr, linenr);
    line_char(stderr, ' ');
    line_text(stderr, err);
    line_char(stderr, '\n');
    line_flush(stderr);
}

