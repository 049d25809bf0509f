/* The interpreter of checked programs (see interpreter.h). It is compiled
 * together with the runtime's pieces (hosted.c), so that each instruction
 * does what the generated code's macros do, through the very same
 * functions: near_ for a builtin, state_enters and state_leaves for the
 * states, near_if for a then/else statement. A state's activations nest
 * on a stack of their own, not on the C stack. */

/* The codes of the builtin operations are the table's rows, in order. */
#define OPERATION_CODE(name, does, shown) CODE_##name,
enum { ROBOT_OPERATIONS(OPERATION_CODE) CODE_COUNT };
#undef OPERATION_CODE
typedef char operation_codes_are_the_table[(int)CODE_COUNT == (int)ZEVAREV_OPERATION_COUNT ? 1 : -1];

const struct zevarev_program *loaded;
/* One frame per state, as each state function of the C file has. */
struct state_frame *loaded_frames;
/* Where each waiting activation goes on, and its state. */
struct waiting {
    int resume;
    int state;
} *waiting_states;
/* The map of the instructions run (see zevarev_program's reached): the
 * program's, or, when it gives none, own_reached, which each keep of the
 * endless-loop watch clears, so that at an endless loop it holds what ran
 * in one period of the loop. */
unsigned char *run_reached;
unsigned char *own_reached;

/* Each instruction goes on to the next through a jump of its own where the
 * compiler can jump to a label's address (gcc and clang): a processor then
 * learns where each instruction tends to go next, which one shared jump
 * would hide; elsewhere, through a switch. */
/* clang-format off */
#if defined(__GNUC__)
#define INSTRUCTION(label) label:
#define NEXT goto *next_instruction[code[at]]
#else
#define INSTRUCTION(label) case label:
#define NEXT break
#endif
/* clang-format on */

/* Where a run stands between two stretches. */
struct machine {
    int state;
    int depth;
    int at;
    unsigned long given;
};

/* A run goes in stretches of at most STRETCH_CALLS calls each, the loop
 * below returning between them. A WebAssembly engine compiles a function
 * quickly first and well once it has run a while, but a call that is
 * running keeps the code it began with: one loop for the whole run would run
 * it all in the first code. Elsewhere a stretch is as long as a run can be. */
#ifdef __EMSCRIPTEN__
#define STRETCH_CALLS (1ULL << 16)
#else
#define STRETCH_CALLS (~0ULL)
#endif

/* The line of the state call being made, for the hint of a recursion. */
int calling_line;

/* Calls the current stretch may still make, and the run after it. */
unsigned long long calls_allowed;
unsigned long long calls_left;

/* Runs instructions from where the machine stands until main returns (1) or
 * the stretch has made its calls (0): the machine then stands at the call
 * that would have come next. */
int run_stretch(struct machine *machine)
{
    const int *code = loaded->code;
    const struct zevarev_state *states = loaded->states;
    int state = machine->state;
    int depth = machine->depth;
    int at = machine->at;
    unsigned long given = machine->given;
    unsigned char *reached = run_reached;
    /* The dispatch is laid out by hand: its labels and the switch's cases
     * are one text under two definitions of INSTRUCTION and NEXT, whose
     * braces pair up only within one definition. */
    /* clang-format off */
#if defined(__GNUC__)
#define OPERATION_LABEL(name, does, shown) &&CODE_##name,
    static void *const next_instruction[] = {
        ROBOT_OPERATIONS(OPERATION_LABEL)
        &&ZEVAREV_CALL_STATE, &&ZEVAREV_THEN, &&ZEVAREV_GOTO, &&ZEVAREV_RETURN_FALSE,
        &&ZEVAREV_RETURN_TRUE
    };
#undef OPERATION_LABEL
    NEXT;
#else
    for (;;) {
        switch (code[at]) {
#endif
#define RUN_OPERATION(name, does, shown) \
        INSTRUCTION(CODE_##name) \
            if (calls_allowed-- == 0) \
                goto stretch_ends; \
            reached[at] = 1; \
            given = near_##name(at, code[at + 1], given); \
            at += 2; \
            NEXT;
        ROBOT_OPERATIONS(RUN_OPERATION)
#undef RUN_OPERATION
        INSTRUCTION(ZEVAREV_CALL_STATE) {
            int callee = code[at + 1];
            if (calls_allowed-- == 0)
                goto stretch_ends;
            reached[at] = 1;
            calling_line = code[at + 2];
            given = state_enters(&loaded_frames[callee], at, code[at + 2], given);
            waiting_states[depth].resume = at + 3;
            waiting_states[depth].state = state;
            depth++;
            state = callee;
            at = states[state].start;
            NEXT;
        }
        INSTRUCTION(ZEVAREV_THEN) {
            int went = near_if(given, code[at + 1]) != 0;
            /* ZEVAREV_WENT_TRUE or ZEVAREV_WENT_FALSE, without a branch. */
            reached[at] |= (unsigned char)(ZEVAREV_WENT_FALSE >> went);
            at = went ? at + 3 : code[at + 2];
            NEXT;
        }
        INSTRUCTION(ZEVAREV_GOTO)
            at = code[at + 1];
            NEXT;
        INSTRUCTION(ZEVAREV_RETURN_FALSE)
        INSTRUCTION(ZEVAREV_RETURN_TRUE) {
            int value = code[at] == ZEVAREV_RETURN_TRUE;
            reached[at] = 1;
            state_leaves(&loaded_frames[state], code[at + 1], value);
            given = GIVES(value, GIVEN_CALLS(given));
            if (depth == 0) {
                machine->given = given;
                return 1;
            }
            depth--;
            at = waiting_states[depth].resume;
            state = waiting_states[depth].state;
            NEXT;
        }
#if !defined(__GNUC__)
        }
    }
#endif
stretch_ends:
    machine->state = state;
    machine->depth = depth;
    machine->at = at;
    machine->given = given;
    return 0;
}
/* clang-format on */

/* The line of the call statement at an instruction's place. */
int line_of_place(int place)
{
    const int *call;

    if (loaded == NULL || place < 0)
        return 0;
    call = loaded->code + place;
    return call[0] == ZEVAREV_CALL_STATE ? call[2] : call[1];
}

/* The run has made as many calls as it may; the next stands at `at`. */
void stop_after_calls(int at) NEVER_RETURNS;
void stop_after_calls(int at)
{
    static char message[96];
    char calls[32];

    if (loaded->max_calls == 1)
        strcpy(calls, "1 call");
    else
        sprintf(calls, "%llu calls", loaded->max_calls);
    sprintf(message, ZEVAREV_TEXT_CallLimit, calls);
    die(ZEVAREV_KIND_CallLimit, message, line_of_place(at));
}

/* Called through a pointer that no optimiser sees through, so that it stays
 * a function of its own (emscripten's optimiser of the WebAssembly puts
 * functions in place of their calls whatever the C says). */
int (*volatile stretch_runner)(struct machine *) = run_stretch;

unsigned long ZEVAREV_STATE_main(int caller_place, int caller_line, unsigned long caller_given)
{
    struct machine machine;

    calls_left = loaded->max_calls == 0 ? ~0ULL : loaded->max_calls;
    calls_allowed = 0;

    machine.state = loaded->main_state;
    machine.depth = 0;
    machine.at = loaded->states[machine.state].start;
    machine.given = state_enters(&loaded_frames[machine.state], caller_place, caller_line,
                                 caller_given);
    for (;;) {
        calls_allowed = calls_left < STRETCH_CALLS ? calls_left : STRETCH_CALLS;
        calls_left -= calls_allowed;
        if (stretch_runner(&machine))
            return machine.given;
        if (calls_left == 0) {
            /* The count went below 0 at the call that was not made. */
            calls_allowed = 0;
            stop_after_calls(machine.at);
        }
    }
}

#undef INSTRUCTION
#undef NEXT
#undef STRETCH_CALLS

/* Makes the frames of the program's states and loads it; returns 0 when
 * there is no memory for them. No state is active twice, so no more than
 * every state waits. */
int load_program(const struct zevarev_program *program)
{
    int i;

    loaded_frames = (struct state_frame *)calloc((size_t)program->state_count, sizeof *loaded_frames);
    waiting_states =
        (struct waiting *)calloc((size_t)program->state_count + 1, sizeof *waiting_states);
    own_reached = NULL;
    if (program->reached == NULL)
        own_reached = (unsigned char *)calloc((size_t)program->code_size + 1, 1);
    run_reached = program->reached == NULL ? own_reached : program->reached;
    if (loaded_frames == NULL || waiting_states == NULL || run_reached == NULL) {
        free(loaded_frames);
        free(waiting_states);
        free(own_reached);
        loaded_frames = NULL;
        waiting_states = NULL;
        own_reached = NULL;
        run_reached = NULL;
        return 0;
    }
    for (i = 0; i < program->state_count; i++) {
        loaded_frames[i].name = program->states[i].name;
        loaded_frames[i].line = program->states[i].line;
    }
    loaded = program;
    return 1;
}

void unload_program(void)
{
    free(loaded_frames);
    free(waiting_states);
    free(own_reached);
    loaded_frames = NULL;
    waiting_states = NULL;
    own_reached = NULL;
    run_reached = NULL;
    loaded = NULL;
}

/* The endless-loop watch kept the configuration: what runs from now on is
 * told apart from what ran before. A program's own map, which a proof
 * reads as "ever run", stays as it is. */
void hosted_configuration_kept(void)
{
    if (own_reached != NULL)
        memset(own_reached, 0, (size_t)loaded->code_size);
}

int zevarev_interpret(const struct zevarev_program *program)
{
    int status;

    if (!load_program(program))
        return -1;
    status = simulate();
    unload_program();
    return status;
}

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
    facts->states_left_out = depth > ZEVAREV_FACT_STATES - 1 ? depth - (ZEVAREV_FACT_STATES - 1) : 0;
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

/* The rocks of the strip from the first to the last, into end. */
int keep_final_cells(struct zevarev_world_end *end)
{
    int low = rock_low;
    int high = rock_high;

    while (low <= high && alloc_world[low] == EMPTY)
        low++;
    while (high >= low && alloc_world[high] == EMPTY)
        high--;
    end->count = high - low + 1;
    if (end->count == 0)
        return 1;
    end->first = low - alloc_offset;
    end->cells = (int *)malloc((size_t)end->count * sizeof(int));
    if (end->cells == NULL)
        return 0;
    memcpy(end->cells, alloc_world + low, (size_t)end->count * sizeof(int));
    return 1;
}

int zevarev_run_world(const struct zevarev_program *program, const int *cells, int count,
                      struct zevarev_world_end *end)
{
    jmp_buf catcher;
    int kept;

    memset(end, 0, sizeof *end);
    if (count < 1 || !load_program(program))
        return -1;
    size = count;
    run_number = 1;
    if (!set_up_strip()) {
        unload_program();
        return -1;
    }
    memcpy(world, cells, (size_t)count * sizeof(int));
    trace_on = 0;
    loop_watch_starts();
    world_catcher = &catcher;
    if (setjmp(catcher) == 0) {
        (void)ZEVAREV_STATE_main(MAIN_CALLER, 0, MAIN_CALLER_GIVEN);
    } else {
        end->error = zevarev_last_error.error;
        end->line = zevarev_last_error.line;
    }
    world_catcher = NULL;
    /* Every call counted down one of the stretch's, the failing one too;
     * those of the stretch it ended in that were left are not made. */
    end->calls = (program->max_calls == 0 ? ~0ULL : program->max_calls) - calls_left - calls_allowed;
    end->pos = pos;
    end->gripper[0] = gripper[0];
    end->gripper[1] = gripper[1];
    kept = keep_final_cells(end);
    release_strip();
    unload_program();
    return kept ? 0 : -1;
}

void zevarev_world_end_free(struct zevarev_world_end *end)
{
    free(end->cells);
    end->cells = NULL;
}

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
