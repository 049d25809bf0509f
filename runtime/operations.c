/* ---- Robot operations ---- */

/* The robot has stepped beyond its reach: off the strip, or onto cells
 * whose kept contents are not saved yet (see reach_to). */
void reach_further(int linenr)
{
    int first = -alloc_offset;
    int last = alloc_size - alloc_offset - 1;

    if (pos < first || pos > last)
        fail(ZEVAREV_KIND_OutOfSignalRange, ZEVAREV_TEXT_OutOfSignalRange, linenr);
    if (pos < reach_first)
        reach_to(pos - first < REACH_STEP ? first : pos - (REACH_STEP - 1), reach_last);
    else
        reach_to(reach_first, last - pos < REACH_STEP ? last : pos + (REACH_STEP - 1));
}

/* Every call statement starts here (see ZEVAREV_CALL): it counts one call
 * to go and comes to call_watch when none is left, or when its place and
 * the robot's position are the kept call's. */
ROBOT_INLINE unsigned long watch_call(unsigned long calls_left, int place, int linenr,
                                      const char *name, int last_result)
{
    if (WATCH_UNLIKELY(--calls_left == 0 || (place == kept_place && pos == kept_pos)))
        calls_left = call_watch(calls_left, place, linenr, name, last_result);
    return calls_left;
}

ROBOT_INLINE ZEVAREV_BOOL do_move(int dir, int linenr)
{
    pos += dir;
    if (pos < reach_first || pos > reach_last)
        reach_further(linenr);
    return 1;
}

void gripper_full(int x, int linenr) NEVER_RETURNS;
void gripper_full(int x, int linenr)
{
    if (x == 0)
        fail(ZEVAREV_KIND_LeftGripperFull, ZEVAREV_TEXT_LeftGripperFull, linenr);
    fail(ZEVAREV_KIND_RightGripperFull, ZEVAREV_TEXT_RightGripperFull, linenr);
}

ROBOT_INLINE ZEVAREV_BOOL do_pick_up(int x, int linenr)
{
    if (gripper[x] != EMPTY)
        gripper_full(x, linenr);
    gripper[x] = world[pos];
    world[pos] = EMPTY;
    return 1;
}

ROBOT_INLINE ZEVAREV_BOOL do_put_down(int x, int linenr)
{
    if (world[pos] != EMPTY)
        fail(ZEVAREV_KIND_GroundFull, ZEVAREV_TEXT_GroundFull, linenr);
    world[pos] = gripper[x];
    if (pos + alloc_offset < rock_low)
        rock_low = pos + alloc_offset;
    if (pos + alloc_offset > rock_high)
        rock_high = pos + alloc_offset;
    gripper[x] = EMPTY;
    return 1;
}

ZEVAREV_BOOL do_trace(int linenr)
{
    fprintf(stderr, "  at line %d: ", linenr);
    dump(stderr);
    return 1;
}

/* result itself when it is a boolean; otherwise the run fails with the
 * report of kind, whose text is message. */
ROBOT_INLINE ZEVAREV_BOOL validate_result(int result, int kind, const char *message, int linenr)
{
    if (WATCH_UNLIKELY((unsigned int)result > 1))
        die(kind, message, linenr);
    return result;
}

/* The error of a state entered while it is still active. */
void recursion_error(int linenr) NEVER_RETURNS;
void recursion_error(int linenr)
{
    die(ZEVAREV_KIND_Recursion, ZEVAREV_TEXT_Recursion, linenr);
}

ROBOT_INLINE ZEVAREV_BOOL do_remember(int last_result, int linenr)
{
    remembered = validate_result(last_result, ZEVAREV_KIND_NothingToRemember,
                                 ZEVAREV_TEXT_NothingToRemember, linenr);
    return remembered;
}

ROBOT_INLINE ZEVAREV_BOOL do_recall(int linenr)
{
    return validate_result(remembered, ZEVAREV_KIND_NothingRemembered,
                           ZEVAREV_TEXT_NothingRemembered, linenr);
}

/* The result of the running state's last call, whose watch is given, for
 * the then/else statement on line linenr: near_if in place, far_if as a
 * function of its own (see ZEVAREV_IF). */
ROBOT_INLINE ZEVAREV_BOOL near_if(unsigned long given, int linenr)
{
    int result = GIVEN_RESULT(given);

    return validate_result(result, ZEVAREV_KIND_ThenWithoutResult, ZEVAREV_TEXT_ThenWithoutResult,
                           linenr);
}

ROBOT_OUT_OF_LINE ZEVAREV_BOOL far_if(unsigned long given, int linenr)
{
    return near_if(given, linenr);
}

/* The name of the builtin name in the C text, which the step trace shows. */
#define BUILTIN_NAME(name) "ZEVAREV_BUILTIN_" #name

/* A call statement of the builtin name at place, on line linenr, in a
 * state whose watch is given: the call is watched, then the operation
 * done. near_ goes in place of the call statements of the first NEAR_CALLS
 * places of the program, and far_, the same as a function of its own,
 * serves the rest (see BUILTIN_CALL). gcc compiles the far_ that the
 * program uses only. */
#define BUILTIN_FUNCTIONS(name, does, shown) \
    ROBOT_INLINE unsigned long near_##name(int place, int linenr, unsigned long given) \
    { \
        int last_result = GIVEN_RESULT(given); \
        unsigned long calls_left = \
            watch_call(GIVEN_CALLS(given), place, linenr, BUILTIN_NAME(name), last_result); \
        (void)last_result; \
        return GIVES(does, calls_left); \
    } \
    ROBOT_OUT_OF_LINE unsigned long far_##name(int place, int linenr, unsigned long given) \
    { \
        return near_##name(place, linenr, given); \
    }
ROBOT_OPERATIONS(BUILTIN_FUNCTIONS)

