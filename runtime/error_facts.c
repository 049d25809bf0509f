/* What the interpreter knows at a run-time or input error, for a hint
 * (zevarev_last_error and zevarev_input_error in interpreter.h), and the
 * hosted hooks through which the runtime's reports fill them. A run-time
 * error is noted where it is reported and, while a world runs on its own
 * (world_run.c), comes back to zevarev_run_world instead of ending the
 * process. */

/* While a world runs on its own, a run-time error comes back to
 * zevarev_run_world through this, instead of ending the process; its text
 * and line are in zevarev_last_error. */
jmp_buf *world_catcher;

struct zevarev_error_facts zevarev_last_error;
void (*zevarev_error_reported)(void);

/* The state's name without the prefix of the C file's names. */
const char *plain_name(const char *name)
{
    return strncmp(name, "ZEVAREV_STATE_", 14) == 0 ? name + 14 : name;
}

/* The number of words of the instruction whose code is given. */
int instruction_words(int instruction)
{
    return instruction == ZEVAREV_CALL_STATE || instruction == ZEVAREV_THEN ? 3 : 2;
}

/* The then/else statement at then_at, which always went the way given
 * (1 for true), in the code whose instructions before[] links backwards:
 * whether the branch it never took holds the instruction at place. The
 * then branch runs from after the statement to its else place; when the
 * instruction just before that is a GOTO further on, it ends the then
 * branch, and the else branch runs from the else place to the GOTO's
 * target (a GOTO that ends a nested statement goes no further than the
 * else place, and the one that ends the state goes back). */
int branch_not_taken_holds(const int *code, const int *before, int then_at, int answer, int place)
{
    int else_at = code[then_at + 2];
    int last = before[else_at];

    if (!answer)
        return place > then_at && place < else_at;
    return last > then_at && code[last] == ZEVAREV_GOTO && code[last + 1] > else_at
           && place >= else_at && place < code[last + 1];
}

#define BOTH_WAYS (ZEVAREV_WENT_TRUE | ZEVAREV_WENT_FALSE)

/* Notes, after an endless loop, what ran in its one period: the map of
 * the run's own holds what ran since the last keep, and the configuration
 * kept then is the one the run is in again. Notes nothing (loop_known 0)
 * with a program's own map, or without memory for the search. */
void note_loop_facts(struct zevarev_error_facts *facts)
{
    const int *code = loaded->code;
    int size = loaded->code_size;
    /* before[at]: where the instruction before the one at at starts (-1
     * for none); state_at[at]: 1 + the state whose statements start at
     * at, else 0. */
    int *before;
    int *state_at;
    int at;
    int last = -1;
    int i;

    if (own_reached == NULL)
        return;
    /* calloc, as every block of the runtime that it frees itself. */
    before = (int *)calloc((size_t)size + 1, sizeof *before);
    state_at = (int *)calloc((size_t)size + 1, sizeof *state_at);
    if (before == NULL || state_at == NULL) {
        free(before);
        free(state_at);
        return;
    }
    for (i = 0; i < loaded->state_count; i++)
        state_at[loaded->states[i].start] = i + 1;
    for (at = 0; at < size; at += instruction_words(code[at])) {
        before[at] = last;
        last = at;
    }
    before[size] = last;
    facts->loop_known = 1;
    /* The states lie one after the other, each from its start. */
    for (at = 0; at < size;) {
        const int first = at;
        const char *name = plain_name(loaded->states[state_at[first] - 1].name);
        int end;
        int ran = 0;

        for (end = first; end < size && (end == first || state_at[end] == 0);
             end += instruction_words(code[end]))
            ran |= own_reached[end] != 0;
        at = end;
        if (!ran)
            continue;
        for (i = first; i < end; i += instruction_words(code[i])) {
            const int way = own_reached[i] & BOTH_WAYS;

            if (code[i] == ZEVAREV_THEN && way == BOTH_WAYS) {
                facts->loop_tests_both_ways++;
            } else if (code[i] == ZEVAREV_THEN && way != 0) {
                if (facts->loop_test_count < ZEVAREV_FACT_LOOP) {
                    facts->loop_tests[facts->loop_test_count].line = code[i + 1];
                    facts->loop_tests[facts->loop_test_count].answer = way == ZEVAREV_WENT_TRUE;
                }
                facts->loop_test_count++;
            } else if (code[i] == ZEVAREV_RETURN_TRUE || code[i] == ZEVAREV_RETURN_FALSE) {
                if (own_reached[i] == 0 && facts->loop_return_count < ZEVAREV_FACT_LOOP) {
                    const int n = facts->loop_return_count;
                    int then_at;

                    facts->loop_returns[n].line = code[i + 1];
                    facts->loop_returns[n].value = code[i] == ZEVAREV_RETURN_TRUE;
                    facts->loop_returns[n].state = name;
                    facts->loop_returns[n].test_line = 0;
                    /* At most one then/else statement that ran one way
                     * holds it in the branch it never took: one nested in
                     * that branch never ran. */
                    for (then_at = first; then_at < i;
                         then_at += instruction_words(code[then_at])) {
                        const int went = own_reached[then_at] & BOTH_WAYS;

                        if (code[then_at] == ZEVAREV_THEN
                            && (went == ZEVAREV_WENT_TRUE || went == ZEVAREV_WENT_FALSE)
                            && branch_not_taken_holds(code, before, then_at,
                                                      went == ZEVAREV_WENT_TRUE, i))
                            facts->loop_returns[n].test_line = code[then_at + 1];
                    }
                }
                if (own_reached[i] == 0)
                    facts->loop_return_count++;
            }
        }
    }
    free(before);
    free(state_at);
}

/* Notes what the simulator knows at the error, for a hint. */
void note_error_facts(int kind, const char *err, int linenr)
{
    struct zevarev_error_facts *facts = &zevarev_last_error;
    const struct state_frame *frame;
    int depth = 0;
    int kept = 0;

    /* Copied: some texts are made in the frame that reports them. */
    strncpy(facts->error, err, sizeof facts->error - 1);
    facts->error[sizeof facts->error - 1] = '\0';
    facts->kind = kind;
    facts->line = linenr;
    facts->pos = pos;
    facts->cell_known = world != NULL && pos >= -alloc_offset && pos < alloc_size - alloc_offset;
    facts->cell = facts->cell_known ? world[pos] : 0;
    facts->gripper[0] = gripper[0];
    facts->gripper[1] = gripper[1];
    facts->size = size;
    facts->earlier_call = 0;
    facts->earlier_line = 0;
    if (kind == ZEVAREV_KIND_EndlessLoop && loop_power > 0) {
        facts->earlier_call = 1ULL << (loop_power - 1);
        facts->earlier_line = line_of_place(kept_place);
    }
    /* The states from main up to the running one, the nearest kept when
     * there are more than room for; after a recursion, the state called
     * again (the active one declared on the error's line) too. */
    for (frame = running_frame; frame != NULL; frame = frame->caller)
        depth++;
    facts->states_left_out =
        depth > ZEVAREV_FACT_STATES - 1 ? depth - (ZEVAREV_FACT_STATES - 1) : 0;
    facts->state_count = depth - facts->states_left_out;
    kept = facts->state_count;
    for (frame = running_frame; frame != NULL && kept > 0; frame = frame->caller)
        facts->states[--kept] = plain_name(frame->name);
    facts->rocks_known = 0;
    if (world != NULL) {
        int low = rock_low;
        int high = rock_high;

        while (low <= high && alloc_world[low] == EMPTY)
            low++;
        while (high >= low && alloc_world[high] == EMPTY)
            high--;
        if (low <= high) {
            facts->rocks_known = 1;
            facts->rock_first = low - alloc_offset;
            facts->rock_last = high - alloc_offset;
        }
    }
    facts->call_line = kind == ZEVAREV_KIND_Recursion ? calling_line : 0;
    facts->loop_known = 0;
    facts->loop_tests_both_ways = 0;
    facts->loop_test_count = 0;
    facts->loop_return_count = 0;
    if (kind == ZEVAREV_KIND_EndlessLoop && loop_power > 0)
        note_loop_facts(facts);
    if (kind == ZEVAREV_KIND_Recursion) {
        for (frame = running_frame; frame != NULL; frame = frame->caller) {
            if (frame->line == linenr) {
                facts->states[facts->state_count++] = plain_name(frame->name);
                break;
            }
        }
    }
}

struct zevarev_input_facts zevarev_input_error;
/* The kind of the input error being reported. */
int input_kind;

void hosted_input_expected(int kind, int cell)
{
    memset(&zevarev_input_error, 0, sizeof zevarev_input_error);
    input_kind = kind;
    zevarev_input_error.world = kind == ZEVAREV_KIND_RunsExpected ? 0 : run_number;
    zevarev_input_error.cell = cell;
    zevarev_input_error.size = size;
    zevarev_input_error.offset = in_word_start;
    zevarev_input_error.runs = runs_told;
    zevarev_input_error.word = found_text;
}

void hosted_input_error_reported(int status)
{
    zevarev_input_error.found = status == READ_END     ? ZEVAREV_FOUND_END
                                : status == READ_ERROR ? ZEVAREV_FOUND_READ_ERROR
                                : status == READ_BAD   ? ZEVAREV_FOUND_WORD
                                : status == READ_RANGE ? ZEVAREV_FOUND_RANGE
                                                       : ZEVAREV_FOUND_TOO_LARGE;
    memset(&zevarev_last_error, 0, sizeof zevarev_last_error);
    strcpy(zevarev_last_error.error, "Input error");
    zevarev_last_error.kind = input_kind;
    zevarev_last_error.size = zevarev_input_error.size;
    hosted_input_error_caught();
    if (zevarev_error_reported != NULL)
        zevarev_error_reported();
}

void hosted_error_reported(void)
{
    if (zevarev_error_reported != NULL)
        zevarev_error_reported();
}

void hosted_error(int kind, const char *err, int linenr)
{
    note_error_facts(kind, err, linenr);
    if (world_catcher != NULL)
        longjmp(*world_catcher, 1);
}
