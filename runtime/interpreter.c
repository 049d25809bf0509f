/* The interpreter of checked programs (see interpreter.h). It is compiled
 * together with the runtime's pieces (hosted.c), so that each instruction
 * does what the generated code's macros do, through the very same
 * functions: near_ for a builtin, state_enters and state_leaves for the
 * states, near_if for a then/else statement. A state's activations nest
 * on a stack of their own, not on the C stack.
 *
 * This piece holds the loop over the instructions, the loading of a program
 * and its run on the worlds of standard input (zevarev_interpret); the
 * facts of an error, a world run on its own and the readings of standard
 * input follow it, in error_facts.c, world_run.c and world_reader.c. */

/* The codes of the builtin operations are the table's rows, in order. */
#define OPERATION_CODE(name, does, shown) CODE_##name,
enum { ROBOT_OPERATIONS(OPERATION_CODE) CODE_COUNT };
#undef OPERATION_CODE
typedef char
    operation_codes_are_the_table[(int)CODE_COUNT == (int)ZEVAREV_OPERATION_COUNT ? 1 : -1];

const struct zevarev_program *loaded;
/* One frame per state, as each state function of the C file has. */
struct state_frame *loaded_frames;
/* Where each waiting activation goes on, and its state. */
struct waiting {
    int resume;
    int state;
};
struct waiting *waiting_states;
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
    machine.given =
        state_enters(&loaded_frames[machine.state], caller_place, caller_line, caller_given);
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

    loaded_frames =
        (struct state_frame *)calloc((size_t)program->state_count, sizeof *loaded_frames);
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
