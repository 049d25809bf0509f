/* ---- Endless loops ----
 *
 * A run is always in one of finitely many configurations: the strip, the
 * robot's position, both grippers, the remembered value, the running state's
 * last call result, the call statement about to run and, for every state
 * waiting for the state it called, the call statement where it waits. Nothing
 * else decides what the run does next, so a run that never ends comes back to
 * a configuration it was in before, and from then on repeats itself for ever.
 *
 * The call statements of a run are numbered 1, 2, 3, ..., each as it starts.
 * The configuration at each call, taken just before the call runs, is
 * compared with the kept one; when they are equal the run is stopped with a
 * run-time error. Otherwise, at a power of two (1, 2, 4, 8, ...), it is kept
 * in place of the one kept before. A loop of n calls that the run has entered
 * by call s is caught by call 2 max(s, n) + n at the latest, and a run that
 * ends is never stopped: the comparison below is exact.
 *
 * Where each call enters: every state function counts down, in a register
 * (given, below), the calls to go until the next power of two, and every
 * call (watch_call) compares its place and the robot's position with the
 * kept call's. Only when the count runs out or both agree does the call go
 * to call_watch and loop_check, which compare the rest from the cheapest
 * part to the dearest: the robot, grippers and values, the depth of the
 * stack of waiting states and, only when all of those agree, the waiting
 * states and the strip themselves. State functions enter state_enters and
 * state_leaves on the way in and out; every step of the robot outside its
 * reach goes to reach_further.
 *
 * Places. Each call statement has a number of its own from the
 * compile-time counter, its place (see ZEVAREV_CALL): two calls on one line
 * differ.
 *
 * Waiting states. A state is never active twice at once, so each state
 * function has one static frame: the place where its activation runs or
 * waits, and the frame of the state that called it. The running frame and
 * the frames below it are the stack. A keep copies the stack into the kept_
 * fields of its frames (a frame is on the stack at most once, so the copies
 * cannot clash), which pushes and pops never touch. A frame that stayed
 * below the lowest depth the stack has had since the keep has neither been
 * popped nor run since then, so it is as it was kept: only the frames from
 * that depth up need comparing.
 *
 * The strip. The robot changes only the cell under it and moves one cell
 * at a time, so every cell that has changed since the keep lies between the
 * leftmost and the rightmost position that the robot has had since. The
 * reach, reach_first to reach_last, is a stretch of positions around those
 * for which saved holds the cells as they were kept: a keep copies the cells
 * a few steps around the robot, and a move beyond either end, which
 * do_move's check of the strip's ends notices anyway, copies the next
 * REACH_STEP cells on that side before the robot changes any of them. So the
 * robot's operations pay nothing for the watch, a keep copies little, and
 * the copies of one keep are no more than the cells the robot has walked
 * since, and never more than the strip. The exact comparison looks at the
 * reach only: the cell that differed at the comparison before first, the
 * others outward from the robot. A comparison that looks far has found a
 * difference far away, and looks far again only after the robot has walked
 * there and back, so comparing never costs more than walking. */

/* What a state function keeps of its activation. */
struct state_frame {
    /* Whether the state is active: running, or waiting for a state it called. */
    int active;
    /* The place of the call statement that the activation runs or waits at. */
    int place;
    /* The frame of the state that called this one; NULL for main. */
    struct state_frame *caller;
    /* Both as they were at the last keep, if the frame was on the stack. */
    int kept_place;
    struct state_frame *kept_caller;
    /* The state's name in the C text and the line of its declaration. */
    const char *name;
    int line;
};

/* The frame of the running state, and the number of frames on the stack. */
struct state_frame *running_frame;

int stack_depth;
/* The least number of frames the stack has had since the last keep. */
int stack_low;

/* Calls to go until the next power of two: the count that the state
 * functions hand on (GIVES, below), then loop_rounds rounds of LOOP_ROUND
 * calls more (an unsigned long may have 32 bits only, two of which GIVES
 * takes). The call reached then is call 2^loop_power of the run. */
#define LOOP_ROUND 0x20000000UL
#define LOOP_ROUND_POWER 29
unsigned long loop_rounds;
int loop_power;

/* Whether every call comes to call_watch: with the step trace on, or in a
 * build that watches every configuration from outside. The count to the
 * next power of two is then kept in every_call_to_go, and the state
 * functions count 1 call to go each time. */
int every_call;
unsigned long every_call_to_go;

/* What a running state keeps of the watch in one number, given: the calls
 * to go in the bits above the lowest two, and its last call result in
 * those, NO_RESULT before its first call. A state function returns the
 * same with its own result, and so does a call statement of a builtin:
 * the count goes from call to call in a register, not through memory.
 * NO_RESULT is neither 0 nor 1, so validate_result takes it for no call
 * result, and the watch compares it like any other. */
#define NO_RESULT 2
#define GIVES(result, calls_left) ((calls_left) << 2 | (unsigned long)(result))
#define GIVEN_CALLS(given) ((given) >> 2)
#define GIVEN_RESULT(given) ((int)((given) & 3))

/* The watch of the state that calls main, which no state does. The entry
 * of main is watched as a call too (see state_enters), so with two calls to
 * go main's first call is call 1 of the run, a power of two. */
#define MAIN_CALLER_GIVEN GIVES(NO_RESULT, 2)

/* At this power of two standard output is flushed, so that a run stopped
 * from outside does not take the worlds printed before it along. */
#define FLUSH_POWER 24

/* The kept configuration; kept_place is NO_PLACE while none is kept. Call
 * statements have places from 0 up; main is entered from place
 * MAIN_CALLER, which no call statement has. */
#define NO_PLACE (-1)
#define MAIN_CALLER (-2)
int kept_place;
int kept_last_result;
int kept_pos;
int kept_gripper[2];
int kept_remembered;
int kept_depth;
struct state_frame *kept_frame;

/* The strip as it was kept, for the positions of the reach: saved[i] is
 * what world[i] was (saved_cells + alloc_offset, like world). */
#define REACH_STEP 1024
int *saved_cells;
int *saved;
int reach_first;
int reach_last;
/* Where the comparison before found a difference. */
int differed_at;

/* Widens the reach to first..last, cells that have not changed since the
 * keep, as the robot is about to walk onto them. */
void reach_to(int first, int last)
{
    int i;

    for (i = first; i < reach_first; i++)
        saved[i] = world[i];
    for (i = last; i > reach_last; i--)
        saved[i] = world[i];
    if (first < reach_first)
        reach_first = first;
    if (last > reach_last)
        reach_last = last;
}

#ifdef COLD_CODE_OPTIONS
#pragma GCC push_options
#pragma GCC optimize("O0")
#endif

/* Whether the strip is as it was kept. The robot stands where it stood at
 * the keep. */
int strip_as_kept(void)
{
    int left_room = pos - reach_first;
    int right_room = reach_last - pos;
    int d;

    if (differed_at >= reach_first && differed_at <= reach_last
        && world[differed_at] != saved[differed_at])
        return 0;
    for (d = 0; d <= left_room || d <= right_room; d++) {
        if (d <= left_room && world[pos - d] != saved[pos - d]) {
            differed_at = pos - d;
            return 0;
        }
        if (d <= right_room && world[pos + d] != saved[pos + d]) {
            differed_at = pos + d;
            return 0;
        }
    }
    return 1;
}

/* Whether the stack of frames, as deep as it was kept, holds the same
 * places: from the top down to the lowest depth since the keep, as the frames
 * below have not changed. */
int stack_as_kept(void)
{
    const struct state_frame *now = running_frame;
    const struct state_frame *then = kept_frame;
    int depth;

    for (depth = stack_depth; depth >= stack_low && depth > 0; depth--) {
        if (now->place != then->kept_place)
            return 0;
        now = now->caller;
        then = then->kept_caller;
    }
    return 1;
}

/* Keeps the configuration at the call at place. */
void keep_configuration(int place, int last_result)
{
    struct state_frame *frame;
    int reach;
    int first = -alloc_offset;
    int last = alloc_size - alloc_offset - 1;

    kept_place = place;
    kept_last_result = last_result;
    kept_pos = pos;
    kept_gripper[0] = gripper[0];
    kept_gripper[1] = gripper[1];
    kept_remembered = remembered;
    kept_depth = stack_depth;
    kept_frame = running_frame;
    for (frame = running_frame; frame != NULL; frame = frame->caller) {
        frame->kept_place = frame->place;
        frame->kept_caller = frame->caller;
    }
    stack_low = stack_depth;
    /* Until the next keep, 2^loop_power calls away, the robot cannot walk
     * further than that. */
    reach = loop_power < 10 ? 1 << loop_power : REACH_STEP;
    reach_first = pos;
    reach_last = pos - 1;
    reach_to(pos - first < reach ? first : pos - reach, last - pos < reach ? last : pos + reach);
    differed_at = pos;
#ifdef ZEVAREV_HOSTED
    /* dodar notes what runs from here, for the hint of an endless loop. */
    hosted_configuration_kept();
#endif
}

/* The call at place has reached call 2^loop_power (no calls to go), or its
 * place is the kept call's: it is compared with the kept configuration, and
 * at a power of two kept afterwards. Returns the calls to go to the next
 * power of two. */
unsigned long loop_check(int place, int last_result, int linenr,
                         unsigned long calls_to_go)
{
    if (place == kept_place && last_result == kept_last_result && pos == kept_pos
        && gripper[0] == kept_gripper[0] && gripper[1] == kept_gripper[1]
        && remembered == kept_remembered && stack_depth == kept_depth && stack_as_kept()
        && strip_as_kept())
        die(ZEVAREV_KIND_EndlessLoop, ZEVAREV_TEXT_EndlessLoop, linenr);
    if (calls_to_go != 0)
        return calls_to_go;
    if (loop_rounds > 0) {
        loop_rounds--;
        return LOOP_ROUND;
    }
    keep_configuration(place, last_result);
    if (loop_power == FLUSH_POWER && output_lost())
        exit(1);
    /* The next power of two is 2^loop_power calls away. */
    if (loop_power < LOOP_ROUND_POWER) {
        calls_to_go = 1UL << loop_power;
    } else {
        calls_to_go = LOOP_ROUND;
        if (loop_power - LOOP_ROUND_POWER < 31)
            loop_rounds = (1UL << (loop_power - LOOP_ROUND_POWER)) - 1;
        else
            loop_rounds = ~0UL;
    }
    loop_power++;
    return calls_to_go;
}

void trace_call(int linenr, const char *name);

/* A call statement at place, in the running state, whose last call result
 * is last_result, comes here when no calls are left to go (calls_to_go), or
 * when its place and the robot's position are the kept call's. The call is
 * traced first, so that a step that ends the run shows in the trace before
 * the error. Returns the calls to go until the next call must come here. A
 * build that checks the rule from outside (the simulator's fuzz target)
 * defines ZEVAREV_CALL_OBSERVER to see every configuration before it is
 * compared. */
unsigned long call_watch(unsigned long calls_to_go, int place, int linenr, const char *name,
                         int last_result)
{
    running_frame->place = place;
    if (every_call) {
#ifdef ZEVAREV_CALL_OBSERVER
        ZEVAREV_CALL_OBSERVER(place, last_result);
#endif
        if (trace_on)
            trace_call(linenr, name);
        calls_to_go = --every_call_to_go;
    }
    if (calls_to_go == 0 || (place == kept_place && pos == kept_pos))
        calls_to_go = loop_check(place, last_result, linenr, calls_to_go);
    if (every_call) {
        every_call_to_go = calls_to_go;
        return 1;
    }
    return calls_to_go;
}

/* A run starts: no call made, nothing kept, nothing on the stack. */
void loop_watch_starts(void)
{
    every_call = trace_on;
#ifdef ZEVAREV_CALL_OBSERVER
    every_call = 1;
#endif
    every_call_to_go = 1;
    loop_rounds = 0;
    loop_power = 0;
    kept_place = NO_PLACE;
    running_frame = NULL;
    stack_depth = 0;
    stack_low = 0;
    reach_first = pos;
    reach_last = pos;
}
#ifdef COLD_CODE_OPTIONS
#pragma GCC pop_options
#endif

void trace_error(const char *err, int linenr);

