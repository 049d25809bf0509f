/* ---- Entering and leaving states ---- */

/* The call statement at caller_place, on line caller_line, of a state
 * whose watch is caller_given, enters the state whose frame is frame: the
 * call is watched, as every call is, and then the frame goes on the stack.
 * A state that is active already is an error, reported on the line of the
 * state's declaration. Returns the entered state's given. */
ROBOT_INLINE unsigned long state_enters(struct state_frame *frame, int caller_place,
                                        int caller_line, unsigned long caller_given)
{
    unsigned long calls_left = watch_call(GIVEN_CALLS(caller_given), caller_place, caller_line,
                                          frame->name, GIVEN_RESULT(caller_given));
    if (frame->active)
        recursion_error(frame->line);
    frame->active = 1;
    if (running_frame != NULL)
        running_frame->place = caller_place;
    frame->caller = running_frame;
    running_frame = frame;
    stack_depth++;
    return GIVES(NO_RESULT, calls_left);
}

void trace_return(const char *name, int linenr, int value);

/* The state whose frame is frame returns value at the return statement on
 * line linenr: the trace shows it, and its frame goes off the stack. */
ROBOT_INLINE void state_leaves(struct state_frame *frame, int linenr, int value)
{
    if (trace_on)
        trace_return(frame->name, linenr, value);
    frame->active = 0;
    running_frame = frame->caller;
    if (--stack_depth < stack_low)
        stack_low = stack_depth;
}

/* Both as functions of their own, for the states beyond the first
 * NEAR_CALLS places of the program (see ZEVAREV_STATE_BEGIN). */
ROBOT_OUT_OF_LINE unsigned long state_enters_far(struct state_frame *frame, int caller_place,
                                                 int caller_line, unsigned long caller_given)
{
    return state_enters(frame, caller_place, caller_line, caller_given);
}

ROBOT_OUT_OF_LINE void state_leaves_far(struct state_frame *frame, int linenr, int value)
{
    state_leaves(frame, linenr, value);
}

/* The state main, which run calls. Declared here, before the cold code:
 * gcc compiles a function with the options in force where it is first
 * declared. */
unsigned long ZEVAREV_STATE_main(int caller_place, int caller_line, unsigned long caller_given);

