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

/* Each instruction goes on to the next through a jump of its own where the
 * compiler can jump to a label's address (gcc and clang): a processor then
 * learns where each instruction tends to go next, which one shared jump
 * would hide; elsewhere, through a switch. */
#if defined(__GNUC__)
#define INSTRUCTION(label) label:
#define NEXT goto *next_instruction[code[at]]
#else
#define INSTRUCTION(label) case label:
#define NEXT break
#endif

/* Calls a run may still make and one more (see max_calls). Without a limit
 * the count would take more than half a million years at a thousand million
 * calls a second to run out. */
unsigned long long calls_allowed;

/* The run has made as many calls as it may. */
void stop_after_calls(int linenr) NEVER_RETURNS;
void stop_after_calls(int linenr)
{
    static char message[96];

    sprintf(message, "The run was stopped after %llu calls, the most it may make.",
            loaded->max_calls);
    die(message, linenr);
}

unsigned long ZEVAREV_STATE_main(int caller_place, int caller_line, unsigned long caller_given)
{
    const int *code = loaded->code;
    const struct zevarev_state *states = loaded->states;
    int state = loaded->main_state;
    int depth = 0;
    int at = states[state].start;
    unsigned long given;

    calls_allowed = loaded->max_calls == 0 ? ~0ULL : loaded->max_calls + 1;
    given = state_enters(&loaded_frames[state], caller_place, caller_line, caller_given);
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
            if (--calls_allowed == 0) \
                stop_after_calls(code[at + 1]); \
            given = near_##name(at, code[at + 1], given); \
            at += 2; \
            NEXT;
        ROBOT_OPERATIONS(RUN_OPERATION)
#undef RUN_OPERATION
        INSTRUCTION(ZEVAREV_CALL_STATE) {
            int callee = code[at + 1];
            if (--calls_allowed == 0)
                stop_after_calls(code[at + 2]);
            given = state_enters(&loaded_frames[callee], at, code[at + 2], given);
            waiting_states[depth].resume = at + 3;
            waiting_states[depth].state = state;
            depth++;
            state = callee;
            at = states[state].start;
            NEXT;
        }
        INSTRUCTION(ZEVAREV_THEN)
            at = near_if(given, code[at + 1]) ? at + 3 : code[at + 2];
            NEXT;
        INSTRUCTION(ZEVAREV_GOTO)
            at = code[at + 1];
            NEXT;
        INSTRUCTION(ZEVAREV_RETURN_FALSE)
        INSTRUCTION(ZEVAREV_RETURN_TRUE) {
            int value = code[at] == ZEVAREV_RETURN_TRUE;
            state_leaves(&loaded_frames[state]);
            given = GIVES(value, GIVEN_CALLS(given));
            if (depth == 0)
                return given;
            depth--;
            at = waiting_states[depth].resume;
            state = waiting_states[depth].state;
            NEXT;
        }
#if !defined(__GNUC__)
        }
    }
#endif
}

#undef INSTRUCTION
#undef NEXT

int zevarev_interpret(const struct zevarev_program *program)
{
    int i;
    int status;

    /* No state is active twice, so no more than every state waits. */
    loaded_frames = (struct state_frame *)calloc((size_t)program->state_count, sizeof *loaded_frames);
    waiting_states =
        (struct waiting *)calloc((size_t)program->state_count + 1, sizeof *waiting_states);
    if (loaded_frames == NULL || waiting_states == NULL) {
        free(loaded_frames);
        free(waiting_states);
        return -1;
    }
    for (i = 0; i < program->state_count; i++) {
        loaded_frames[i].name = program->states[i].name;
        loaded_frames[i].line = program->states[i].line;
    }
    loaded = program;
    status = simulate();
    free(loaded_frames);
    free(waiting_states);
    loaded_frames = NULL;
    waiting_states = NULL;
    loaded = NULL;
    return status;
}
