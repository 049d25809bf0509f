/* ZEVAREV simulator runtime.
 *
 * Every C file that dodar generates starts with this text; the functions of
 * the ZEVAREV states follow it directly. Together they make a console program
 * that reads worlds from standard input, runs the state main on each world
 * and prints every final world on standard output, or stops at the first
 * run-time error with a report on standard error that names the ZEVAREV
 * source line (the generated code carries #line directives, so __LINE__ in
 * the macros below is a line of the ZEVAREV source).
 *
 * The text is ISO C90 that includes stdio.h and stdlib.h only, so that every
 * gcc, a Windows one included, compiles it under -Wall -pedantic -ansi
 * without a warning, whatever program follows.
 */

/* Line numbers above 32767. Under -ansi, gcc warns "line number out of
 * range" at every #line directive above 32767, and the generated code has
 * one before every statement. Only text that gcc reads as part of a system
 * header is spared those warnings, and a file can say that it is one
 * ("#pragma GCC system_header", or a line marker with the flag 3) only
 * where gcc has included it, not in the file it was asked to compile. So
 * this file first includes itself by its own name (__FILE_NAME__, searched
 * in the directory of the including file, which is its own). That copy
 * calls itself a system header, and opens one more level of inclusion with
 * a line marker that it never closes: when the copy ends, gcc closes the
 * innermost level only, and the rest of the file as gcc was asked to
 * compile it, this prelude and the generated program, is then read as part
 * of a system header too. Each #line directive keeps that.
 *
 * Why this is safe: a system header differs only in which warnings gcc
 * shows; the code, its errors and every line number stay as they are. The
 * copy defines nothing but macros, and under them the generated program
 * becomes empty functions that nothing calls. Where gcc lacks
 * __FILE_NAME__ or __has_include, the file is compiled as it stands,
 * warnings on line numbers included; and so it is where the name would not
 * come back whole from the string that __FILE_NAME__ makes of it (a
 * backslash, a double quote, a control character or a byte outside ASCII),
 * since another file could then be found in its place: dodar then writes
 * ZEVAREV_SELF_INCLUDE as 0 below. A build that wants to see gcc's warnings
 * on the simulator (the tests do) defines ZEVAREV_SHOW_WARNINGS. */
#define ZEVAREV_SELF_INCLUDE 1
#if ZEVAREV_SELF_INCLUDE && defined(__has_include) && defined(__FILE_NAME__) \
    && !defined(ZEVAREV_SHOW_WARNINGS)
#ifndef ZEVAREV_COPY
#if __has_include(__FILE_NAME__)
#define ZEVAREV_COPY
#include __FILE_NAME__
#undef ZEVAREV_COPY
#undef ZEVAREV_STATE_FORWARD
#undef ZEVAREV_STATE_BEGIN
#undef ZEVAREV_STATE_END
#undef ZEVAREV_CALL
#undef ZEVAREV_IF
#undef ZEVAREV_RETURN
#endif
#else
#pragma GCC system_header
# 1 "the prelude's copy of itself" 1 3
#define ZEVAREV_STATE_FORWARD(name) extern int zevarev_copy_declarations
#define ZEVAREV_STATE_BEGIN(name) static void zevarev_copy_##name(void) {
#define ZEVAREV_STATE_END() }
#define ZEVAREV_CALL(name) (void)0
#define ZEVAREV_IF if (0)
#define ZEVAREV_RETURN(value) return
#endif
#endif

#ifndef ZEVAREV_COPY
#include <stdio.h>
#include <stdlib.h>

/* A boolean of the robot language: 1 (true) or 0 (false). The value -1
 * stands for "no value" in remembered; a state's last call result has
 * NO_RESULT for it (see GIVES). */
typedef int ZEVAREV_BOOL;

/* The content of an empty cell or gripper; any other value is a rock. */
#define EMPTY 0

/* A world size that makes the simulator print its signature line and run
 * nothing, so that a tester can recognise a program made by dodar. */
#define SIGNATURE_SIZE (-559038737)

/* The largest int, without limits.h. */
#define INT_LIMIT ((int)(~0u >> 1))

/* Characters of an unreadable word that an input error shows. */
#define FOUND_MAX 40

/* Outcomes of read_number. */
#define READ_OK 0    /* a number was read */
#define READ_END 1   /* only white space was left */
#define READ_BAD 2   /* the next word does not start with a decimal integer */
#define READ_RANGE 3 /* a decimal integer outside the range of int */
#define READ_ERROR 4 /* standard input could not be read */

/* ---- What gcc spends its time on ----
 *
 * The code that runs at every step of the robot, the operations and the
 * watch's count, is small and goes in place of each call statement
 * (ROBOT_INLINE) of the first NEAR_CALLS places of the program; gcc
 * optimises it with the options it was given. The rest, reading and
 * printing worlds, messages, the step trace and the watch's comparisons,
 * runs seldom or at the speed of input and output, and gcc compiles it,
 * between the pragmas that say so, with -O1 or -O0, which take a fraction
 * of the time of -O2. A function compiled with other options than its
 * caller's is never put in place of its calls, so nothing that goes in
 * place of a call statement stands in cold code. */
#ifdef __GNUC__
#define ROBOT_INLINE static __inline__ __attribute__((always_inline))
#define ROBOT_OUT_OF_LINE static __attribute__((noinline, unused))
#else
#define ROBOT_INLINE static
#define ROBOT_OUT_OF_LINE static
#endif

/* Whether the pragmas of cold code apply: in a gcc (clang has no such
 * pragma) asked to optimise at all. Decided once here, since gcc's own
 * __OPTIMIZE__ follows the pragma. */
#if defined(__GNUC__) && !defined(__clang__) && defined(__OPTIMIZE__)
#define COLD_CODE_OPTIONS
#endif

/* Every state hands its watch (given, below) to the next call as an
 * argument and gets it back as the result. gcc's analysis of what may point
 * where takes every integer for a possible pointer, and such a chain of
 * values through the calls of a long state makes that analysis grow with
 * the square of the calls; none of this program's pointers gains anything
 * from it, so it is left out. */
#ifdef COLD_CODE_OPTIONS
#pragma GCC optimize("no-tree-pta")
#endif

/* Tells gcc that a call seldom goes to call_watch, so that that path goes
 * out of the way of the statements. */
#ifdef __GNUC__
#define WATCH_UNLIKELY(x) __builtin_expect((x), 0)
#else
#define WATCH_UNLIKELY(x) (x)
#endif

/* ---- The state of the simulator ---- */

/* Position of the robot in cells, relative to input cell 0; may be negative. */
int pos;
/* The grippers, 0 left and 1 right: EMPTY or the number of the rock held. */
int gripper[2];
/* -1 while nothing is remembered in this run, else the remembered boolean. */
int remembered = -1;
const char *gripper_names[2] = { "left", "right" };
/* Number of cells of the input world of the current run. */
int size;
/* The strip: alloc_size cells, input cell 0 at index alloc_offset, so that
 * the robot can walk 500 + size cells beyond either end of the input. */
int alloc_size;
int alloc_offset;
int *alloc_world;
/* alloc_world + alloc_offset: input cell i is world[i]. */
int *world;
/* Number of the current run, counted from 1, for input errors. */
int run_number;
/* The strip indexes between which rocks may lie: the input cells and every
 * cell where something was put down. print_world looks no further, so the
 * never touched ends of a large strip cost neither time nor memory. */
int rock_low;
int rock_high;
/* Set when the environment variable ZEVAREV_TRACE is set and not empty: the
 * simulator then reports every step on standard error (see the step trace
 * below). Read once at the start; without it a call pays nothing for it. */
int trace_on;

/* The run-time errors end the program through die() and fail(), which
 * gcc is told never return: after an operation that succeeds, the code
 * then goes straight on to the next statement instead of joining a path
 * that came back from an error, which makes a simulator of many small
 * steps markedly faster. */
#ifdef __GNUC__
#define NEVER_RETURNS __attribute__((noreturn))
#else
#define NEVER_RETURNS
#endif
void die(const char *err, int linenr) NEVER_RETURNS;
void fail(const char *err, int linenr) NEVER_RETURNS;
void dump(FILE *f);
int output_lost(void);
void report_starts(void);
void report_ends(void);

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
        die("Robot is caught in an endless loop.", linenr);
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

/* ---- Robot operations ---- */

/* The robot has stepped beyond its reach: off the strip, or onto cells
 * whose kept contents are not saved yet (see reach_to). */
void reach_further(int linenr)
{
    int first = -alloc_offset;
    int last = alloc_size - alloc_offset - 1;

    if (pos < first || pos > last)
        fail("Robot has moved out of signal range.", linenr);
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
    char message[64];

    sprintf(message, "The %s gripper already holds something.", gripper_names[x]);
    fail(message, linenr);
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
        fail("The ground already contains rocks.", linenr);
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

/* result itself when it is a boolean; otherwise the run fails with message. */
ROBOT_INLINE ZEVAREV_BOOL validate_result(int result, const char *message, int linenr)
{
    if (WATCH_UNLIKELY((unsigned int)result > 1))
        die(message, linenr);
    return result;
}

/* The error of a state entered while it is still active. */
void recursion_error(int linenr) NEVER_RETURNS;
void recursion_error(int linenr)
{
    die("Recursion is not possible", linenr);
}

/* The builtins: what each does once its call statement, on line linenr, is
 * watched; last_result is the running state's last call result. A test of
 * the grippers changes nothing and fails never. */
ROBOT_INLINE ZEVAREV_BOOL op_move_left(int linenr, int last_result)
{
    (void)last_result;
    return do_move(-1, linenr);
}

ROBOT_INLINE ZEVAREV_BOOL op_move_right(int linenr, int last_result)
{
    (void)last_result;
    return do_move(1, linenr);
}

ROBOT_INLINE ZEVAREV_BOOL op_pick_up_left(int linenr, int last_result)
{
    (void)last_result;
    return do_pick_up(0, linenr);
}

ROBOT_INLINE ZEVAREV_BOOL op_pick_up_right(int linenr, int last_result)
{
    (void)last_result;
    return do_pick_up(1, linenr);
}

ROBOT_INLINE ZEVAREV_BOOL op_put_down_left(int linenr, int last_result)
{
    (void)last_result;
    return do_put_down(0, linenr);
}

ROBOT_INLINE ZEVAREV_BOOL op_put_down_right(int linenr, int last_result)
{
    (void)last_result;
    return do_put_down(1, linenr);
}

ROBOT_INLINE ZEVAREV_BOOL op_if_tilt_left(int linenr, int last_result)
{
    (void)linenr;
    (void)last_result;
    return gripper[0] > gripper[1];
}

ROBOT_INLINE ZEVAREV_BOOL op_if_tilt_right(int linenr, int last_result)
{
    (void)linenr;
    (void)last_result;
    return gripper[0] < gripper[1];
}

ROBOT_INLINE ZEVAREV_BOOL op_if_empty_left(int linenr, int last_result)
{
    (void)linenr;
    (void)last_result;
    return gripper[0] == EMPTY;
}

ROBOT_INLINE ZEVAREV_BOOL op_if_empty_right(int linenr, int last_result)
{
    (void)linenr;
    (void)last_result;
    return gripper[1] == EMPTY;
}

ROBOT_INLINE ZEVAREV_BOOL op_remember(int linenr, int last_result)
{
    remembered = validate_result(last_result, "There is no call result to remember.", linenr);
    return remembered;
}

ROBOT_INLINE ZEVAREV_BOOL op_recall(int linenr, int last_result)
{
    (void)last_result;
    return validate_result(remembered, "There is no remembered value", linenr);
}

ROBOT_INLINE ZEVAREV_BOOL op_trace(int linenr, int last_result)
{
    (void)last_result;
    return do_trace(linenr);
}

/* The result of the running state's last call, whose watch is given, for
 * the then/else statement on line linenr: near_if in place, far_if as a
 * function of its own (see ZEVAREV_IF). */
ROBOT_INLINE ZEVAREV_BOOL near_if(unsigned long given, int linenr)
{
    int result = GIVEN_RESULT(given);

    return validate_result(result, "There is no call result for then/else statement", linenr);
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
#define BUILTIN_FUNCTIONS(name) \
    ROBOT_INLINE unsigned long near_##name(int place, int linenr, unsigned long given) \
    { \
        int last_result = GIVEN_RESULT(given); \
        unsigned long calls_left = \
            watch_call(GIVEN_CALLS(given), place, linenr, BUILTIN_NAME(name), last_result); \
        return GIVES(op_##name(linenr, last_result), calls_left); \
    } \
    ROBOT_OUT_OF_LINE unsigned long far_##name(int place, int linenr, unsigned long given) \
    { \
        return near_##name(place, linenr, given); \
    }
BUILTIN_FUNCTIONS(move_left)
BUILTIN_FUNCTIONS(move_right)
BUILTIN_FUNCTIONS(pick_up_left)
BUILTIN_FUNCTIONS(pick_up_right)
BUILTIN_FUNCTIONS(put_down_left)
BUILTIN_FUNCTIONS(put_down_right)
BUILTIN_FUNCTIONS(if_tilt_left)
BUILTIN_FUNCTIONS(if_tilt_right)
BUILTIN_FUNCTIONS(if_empty_left)
BUILTIN_FUNCTIONS(if_empty_right)
BUILTIN_FUNCTIONS(remember)
BUILTIN_FUNCTIONS(recall)
BUILTIN_FUNCTIONS(trace)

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

/* The state whose frame is frame returns: its frame goes off the stack. */
ROBOT_INLINE void state_leaves(struct state_frame *frame)
{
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

ROBOT_OUT_OF_LINE void state_leaves_far(struct state_frame *frame)
{
    state_leaves(frame);
}

/* The state main, which run calls. Declared here, before the cold code:
 * gcc compiles a function with the options in force where it is first
 * declared. */
unsigned long ZEVAREV_STATE_main(int caller_place, int caller_line, unsigned long caller_given);

/* ---- Input and output of worlds ---- */
#ifdef COLD_CODE_OPTIONS
#pragma GCC push_options
#pragma GCC optimize("O1")
#endif

/* Standard input is read a line at a time with fgets. A terminal hands over
 * one line at a time, and the worlds that a line completes must be printed
 * before the next line is typed: a read of a large block would wait for
 * more lines than that. Reading a character at a time would serve too, but
 * a world of millions of cells then costs a library call per character. A
 * line longer than the buffer arrives in pieces of IN_SIZE - 1 bytes, and a
 * number or a word may go on from one piece into the next.
 *
 * fgets tells no length, and the input may hold '\0' bytes. So before each
 * fgets every byte that the one before it wrote is set back to '\n', and the
 * two bytes after the part that fgets may fill stay '\n' for good. fgets
 * stops after a '\n', so a piece holds at most one, as its last byte. The
 * first '\n' in the buffer is therefore either the piece's own, followed by
 * the '\0' that fgets adds, or the first byte that fgets left alone, right
 * after that '\0'.
 *
 * The buffer is small on purpose: a larger one reads no faster (a call of
 * fgets costs little beside the bytes it copies), and a small one brings the
 * pieces of long lines, and the numbers and words across them, within reach
 * of short test inputs. */
#define IN_SIZE 1024
char in_buffer[IN_SIZE + 2];
/* The next byte to read, and the '\0' that fgets put after the piece. */
const char *in_next = in_buffer;
const char *in_end = in_buffer;
/* Bytes at the start of in_buffer to set to '\n' before the next fgets: at
 * first all of them, guards included. */
int in_dirty = IN_SIZE + 2;
/* Set when reading failed: the input is then neither ended nor read. */
int in_failed;
/* Set once the first piece is read: a UTF-8 byte order mark, which editors
 * on Windows write first, is skipped at the very start of the input only. */
int in_started;

/* Reads the next piece of input into in_buffer. Returns 0, with nothing
 * left to read, at the end of the input or after a read error (in_failed). */
int in_fill(FILE *f)
{
    char *p;
    int i;

    for (i = 0; i < in_dirty; i++)
        in_buffer[i] = '\n';
    in_next = in_buffer;
    if (fgets(in_buffer, IN_SIZE, f) == NULL) {
        /* After a read error the buffer's contents are undefined. */
        in_buffer[0] = '\0';
        in_end = in_buffer;
        in_dirty = IN_SIZE;
        if (ferror(f))
            in_failed = 1;
        return 0;
    }
    p = in_buffer;
    while (*p != '\n')
        p++;
    in_end = p[1] == '\0' ? p + 1 : p - 1;
    in_dirty = (int)(in_end - in_buffer) + 1;
    if (!in_started) {
        in_started = 1;
        if (in_end - in_buffer >= 3 && (unsigned char)in_buffer[0] == 0xEF
            && (unsigned char)in_buffer[1] == 0xBB && (unsigned char)in_buffer[2] == 0xBF)
            in_next += 3;
    }
    return 1;
}

/* The offending word of the last failed read_number, escaped for display:
 * at most FOUND_MAX characters, each taking at most four bytes. */
char found_text[4 * FOUND_MAX + 1];
int found_used;
/* Characters of the offending word seen, shown or not; it stops growing at
 * FOUND_MAX + 1, which is enough to tell that some were left out. */
int found_count;

ROBOT_INLINE int is_blank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/* Adds the character c of the offending word to found_text. */
void found_add(int c)
{
    if (found_count > FOUND_MAX)
        return;
    if (++found_count > FOUND_MAX)
        return;
    if (c == '"' || c == '\\') {
        found_text[found_used++] = '\\';
        found_text[found_used++] = (char)c;
    } else if (c >= 32 && c <= 126) {
        found_text[found_used++] = (char)c;
    } else {
        found_text[found_used++] = '\\';
        found_text[found_used++] = (char)('0' + ((c >> 6) & 7));
        found_text[found_used++] = (char)('0' + ((c >> 3) & 7));
        found_text[found_used++] = (char)('0' + (c & 7));
    }
    found_text[found_used] = '\0';
}

/* Adds the bytes from `from` up to `to` of the offending word. */
void found_add_text(const char *from, const char *to)
{
    while (from != to && found_count <= FOUND_MAX)
        found_add((unsigned char)*from++);
}

/* The word from *word to *p runs on past the end of the piece: its bytes so
 * far go to found_text, and *word and *p move to the start of the next
 * piece. Returns 1 when the input has ended instead. */
int word_goes_on(FILE *f, const char **word, const char **p)
{
    int ended;

    found_add_text(*word, *p);
    ended = !in_fill(f);
    *p = *word = in_next;
    return ended;
}

/* Reads one decimal integer as the conversion "%d" does (white space, an
 * optional sign, digits), but never takes a number outside the range of int.
 * What follows the digits stays unread. The word being read starts at
 * `word` in the buffer; before a new piece replaces it, its bytes so far go
 * to found_text, which an input error shows. */
int read_number(FILE *f, int *value)
{
    const char *p = in_next;
    const char *word;
    unsigned int digit;
    int negative = 0;
    int digits = 0;
    int too_large = 0;
    int ended = 0;
    unsigned long magnitude = 0;
    unsigned long limit;

    found_used = 0;
    found_count = 0;
    found_text[0] = '\0';
    for (;;) {
        while (is_blank((unsigned char)*p))
            p++;
        if (p != in_end)
            break;
        if (!in_fill(f))
            return in_failed ? READ_ERROR : READ_END;
        p = in_next;
    }
    word = p;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        p++;
    }
    limit = (unsigned long)INT_LIMIT + (negative ? 1 : 0);
    for (;;) {
        /* The '\0' at in_end is no digit, so this stops there. Below a
         * tenth of INT_LIMIT another digit always fits. */
        while ((digit = (unsigned int)((unsigned char)*p - '0')) <= 9) {
            if (magnitude < (unsigned long)(INT_LIMIT / 10))
                magnitude = magnitude * 10 + digit;
            else if (!too_large && magnitude <= (limit - digit) / 10)
                magnitude = magnitude * 10 + digit;
            else
                too_large = 1;
            digits = 1;
            p++;
        }
        if (p != in_end)
            break;
        ended = word_goes_on(f, &word, &p);
        if (ended)
            break;
    }
    if (in_failed)
        return READ_ERROR;
    if (!digits) {
        /* The rest of the word, up to white space or the end of input. */
        while (!ended) {
            while (p != in_end && !is_blank((unsigned char)*p))
                p++;
            if (p != in_end)
                break;
            ended = word_goes_on(f, &word, &p);
        }
        if (in_failed)
            return READ_ERROR;
        found_add_text(word, p);
        in_next = p;
        return READ_BAD;
    }
    in_next = p;
    if (too_large) {
        found_add_text(word, p);
        return READ_RANGE;
    }
    if (!negative)
        *value = (int)magnitude;
    else if (magnitude > (unsigned long)INT_LIMIT)
        *value = -INT_LIMIT - 1;
    else
        *value = -(int)magnitude;
    return READ_OK;
}

/* Ends an input error whose "Input error: expected ..." part is written:
 * names what read_number found instead (status) and stops with status 1. */
void input_failed(int status)
{
    const char *more = found_count > FOUND_MAX ? "..." : "";
    if (status == READ_END)
        fputs("end of input\n", stderr);
    else if (status == READ_ERROR)
        fputs("a read error\n", stderr);
    else if (status == READ_BAD)
        fprintf(stderr, "\"%s\"%s\n", found_text, more);
    else
        fprintf(stderr, "%s%s, which is out of range\n", found_text, more);
    report_ends();
    exit(1);
}

void world_too_large(void)
{
    report_starts();
    fprintf(stderr, "Input error: world %d is too large (%d cells)\n", run_number, size);
    report_ends();
    exit(1);
}

void read_world(FILE *f)
{
    int i;
    int status;

    status = read_number(f, &size);
    if (status != READ_OK) {
        report_starts();
        fprintf(stderr, "Input error: expected the size of world %d, found ", run_number);
        input_failed(status);
    }
    if (size == SIGNATURE_SIZE) {
        fputs("ZEVAREV simulator compiled with dodar\n", stdout);
        if (ferror(stdout) && output_lost())
            exit(1);
        return;
    }
    if (size <= 0)
        return;
    if (size > (INT_LIMIT - 1000) / 3)
        world_too_large();
    alloc_size = 1000 + 3 * size;
    alloc_offset = (alloc_size - size) / 2;
    /* The strip and the room for its cells as kept (see reach_to): both
     * are allocated here, so that a run never stops for want of memory, and
     * the copies only take memory once they are made. */
    alloc_world = (int *)calloc((size_t)alloc_size, sizeof(int));
    saved_cells = (int *)calloc((size_t)alloc_size, sizeof(int));
    if (alloc_world == NULL || saved_cells == NULL)
        world_too_large();
    world = alloc_world + alloc_offset;
    saved = saved_cells + alloc_offset;
    rock_low = alloc_offset;
    rock_high = alloc_offset + size - 1;
    for (i = 0; i < size; i++) {
        status = read_number(f, &world[i]);
        if (status != READ_OK) {
            report_starts();
            fprintf(stderr, "Input error: expected cell %d of world %d, found ", i + 1, run_number);
            input_failed(status);
        }
    }
    gripper[0] = EMPTY;
    gripper[1] = EMPTY;
    pos = 0;
    remembered = -1;
}

/* A world line is built in this buffer and written in large pieces: worlds
 * of millions of cells would otherwise cost a formatted write per cell. */
char line_buffer[4096];
int line_used;

void trace_lost(void) NEVER_RETURNS;

void line_flush(FILE *f)
{
    fwrite(line_buffer, 1, (size_t)line_used, f);
    line_used = 0;
    if (f == stderr && trace_on && ferror(stderr))
        trace_lost();
}

ROBOT_INLINE void line_char(FILE *f, int c)
{
    if (line_used == (int)sizeof line_buffer)
        line_flush(f);
    line_buffer[line_used++] = (char)c;
}

/* The number in decimal, as "%d" writes it. */
void line_number(FILE *f, int n)
{
    char digits[16];
    int count = 0;
    unsigned int magnitude = n < 0 ? 0u - (unsigned int)n : (unsigned int)n;

    do {
        digits[count++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (n < 0)
        line_char(f, '-');
    while (count > 0)
        line_char(f, digits[--count]);
}

/* The world line: the cells from the first rock to the last, and with
 * include_pos also the robot's cell, written between "<" and ">". After a
 * move out of the strip the robot stands one cell beyond it; that cell is
 * shown as empty and never read. */
void print_world(FILE *f, int include_pos)
{
    int low = rock_low;
    int high = rock_high;
    int robot = 0;
    int space;
    int cell;
    int j;

    while (low <= high && alloc_world[low] == EMPTY)
        low++;
    while (high >= low && alloc_world[high] == EMPTY)
        high--;
    if (low > high) {
        low = alloc_size;
        high = -1;
    }
    if (include_pos) {
        robot = pos + alloc_offset;
        if (robot < low)
            low = robot;
        if (robot > high)
            high = robot;
    }
    space = include_pos;
    /* j stops at high without stepping past it: high may be the largest int. */
    for (j = low; j <= high; j++) {
        if (include_pos && j == robot)
            line_char(f, '<');
        else if (space)
            line_char(f, ' ');
        else
            space = 1;
        cell = j >= 0 && j < alloc_size ? alloc_world[j] : EMPTY;
        if (cell == EMPTY)
            line_char(f, '-');
        else
            line_number(f, cell);
        if (include_pos && j == robot) {
            line_char(f, '>');
            space = 0;
        }
        if (j == high)
            break;
    }
    line_char(f, '\n');
    line_flush(f);
}

/* The rest runs once a run, or at the speed of the messages it writes. */
#ifdef COLD_CODE_OPTIONS
#pragma GCC pop_options
#endif
#ifdef COLD_CODE_OPTIONS
#pragma GCC push_options
#pragma GCC optimize("O0")
#endif

void print_gripper(FILE *f, int i)
{
    if (gripper[i] != EMPTY)
        fprintf(f, "%s holds %d, ", gripper_names[i], gripper[i]);
    else
        fprintf(f, "%s is empty, ", gripper_names[i]);
}

void dump(FILE *f)
{
    print_gripper(f, 0);
    print_gripper(f, 1);
    if (remembered != -1)
        fprintf(f, "remembered %s, ", remembered ? "true" : "false");
    fputs("world = ", f);
    print_world(f, 1);
}

/* Hands everything written to standard output on, so that the worlds
 * printed so far come before a report on standard error, and tells whether
 * some of it was lost (a full disk, a closed stream, a broken pipe). A
 * failed write leaves the stream's error mark set for good. */
int flush_output(void)
{
    return fflush(stdout) != 0 || ferror(stdout);
}

void report_lost_output(void)
{
    fputs("Output error: standard output could not be written\n", stderr);
}

/* flush_output, and the report of lost output. */
int output_lost(void)
{
    if (!flush_output())
        return 0;
    report_lost_output();
    return 1;
}

/* A report on standard error starts and ends: standard output is handed
 * on first, and output found lost is reported last. */
int output_was_lost;

void report_starts(void)
{
    output_was_lost = flush_output();
}

void report_ends(void)
{
    if (output_was_lost)
        report_lost_output();
}

void die(const char *err, int linenr)
{
    report_starts();
    if (trace_on)
        trace_error(err, linenr);
    fprintf(stderr, "\nError on line %d: %s\n", linenr, err);
    fputs("The world looks like this:\n  ", stderr);
    dump(stderr);
    report_ends();
    exit(1);
}

void fail(const char *err, int linenr)
{
    die(err, linenr);
    exit(1);
}

/* ---- The step trace ----
 *
 * With ZEVAREV_TRACE set, standard error receives one line per event, for a
 * viewer to replay and for a person to read:
 *
 *   zevarev-trace 1                     the format, once at the start
 *   run 1 size 4 world 3 1 - 2          a run starts: its input cells
 *   7 L13 move_right pos=2              call 7 of the run, on line 13
 *   8 L14 pick_up_right right=1 cell=-  what the call changed
 *   9 L15 if_empty_right false          the result of a test
 *   10 L4 state walk                    a state is entered
 *   end 1 world 1 3 2                   the run's final world, as printed
 *   error L6 Robot has moved out of signal range.
 *
 * A step names what changed and nothing else: pos (the robot's position),
 * left and right (the grippers), cell (the cell under the robot) and
 * remembered; "-" is empty. The tests, remember and recall also give their
 * result. A state's line is written as the state is entered, before the
 * steps inside it. A builtin's line waits for the next event, when what it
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
 * or -1 for those that always give true. */
int builtin_result(const char *name)
{
    if (same_text(name, "if_empty_left"))
        return gripper[0] == EMPTY;
    if (same_text(name, "if_empty_right"))
        return gripper[1] == EMPTY;
    if (same_text(name, "if_tilt_left"))
        return gripper[0] > gripper[1];
    if (same_text(name, "if_tilt_right"))
        return gripper[0] < gripper[1];
    if (same_text(name, "remember") || same_text(name, "recall"))
        return remembered;
    return -1;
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
    const char *name = trace_name + BUILTIN_PREFIX;
    int result;

    if (!trace_pending)
        return;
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
    if (result != -1)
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
    fputs("zevarev-trace 1\n", stderr);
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

/* ---- The simulator program ---- */


void run(void)
{
    read_world(stdin);
    if (size <= 0)
        return;
    loop_watch_starts();
    if (trace_on)
        trace_start_run();
    (void)ZEVAREV_STATE_main(MAIN_CALLER, 0, MAIN_CALLER_GIVEN);
    if (trace_on)
        trace_end_run();
    print_world(stdout, 0);
    if (ferror(stdout) && output_lost())
        exit(1);
    free(alloc_world);
    free(saved_cells);
    alloc_world = NULL;
    world = NULL;
    saved = NULL;
    saved_cells = NULL;
}

void runs(void)
{
    int count;
    int status;
    int i;

    status = read_number(stdin, &count);
    if (status == READ_END)
        return;
    if (status != READ_OK) {
        report_starts();
        fputs("Input error: expected the number of runs, found ", stderr);
        input_failed(status);
    }
    for (i = 0; i < count; i++) {
        run_number = i + 1;
        run();
    }
}

void usage(void)
{
    fputs("This is a ZEVAREV simulator, compiled with dodar\n", stderr);
    fputs("It accepts input from stdin.\n", stderr);
}

int main(int argc, char **argv)
{
    (void)argv;
    if (argc > 1) {
        usage();
        return 1;
    }
    trace_start();
    runs();
    if (trace_on && (fflush(stderr) != 0 || ferror(stderr)))
        trace_lost();
    return output_lost() ? 1 : 0;
}

#ifdef COLD_CODE_OPTIONS
#pragma GCC pop_options
#endif

/* ---- The macros in which the generated code is written ---- */

/* The declaration of a state function; the generated code adds the ";".
 * A state function takes the place and the line of the call statement that
 * calls it and the calling state's watch (given), which the endless-loop
 * watch and the trace need, and returns its result as GIVES makes it. */
#define ZEVAREV_STATE_FORWARD(name) \
    unsigned long name(int caller_place, int caller_line, unsigned long caller_given)

/* The head of a state function and the start of the endless loop around its
 * statements. The state is entered (state_enters) as the first NEAR_CALLS
 * places of the program are, in place, or else by a call; own_place, the
 * state's own place from the counter, tells which for ZEVAREV_RETURN too,
 * and which of its statements NEAR_PLACE puts in place. The state's watch is then
 * kept in given, a variable of the state function that gcc keeps in a
 * register.
 *
 * A state that calls itself ends the run with an error as it enters, which
 * gcc cannot see: it would warn of infinite recursion. */
#if defined(__clang__) || (defined(__GNUC__) && __GNUC__ >= 12)
#pragma GCC diagnostic ignored "-Winfinite-recursion"
#endif
#define ZEVAREV_STATE_BEGIN(name) ZEVAREV_STATE_BEGINS(name, __COUNTER__)
#define ZEVAREV_STATE_BEGINS(name, place) \
    ZEVAREV_STATE_FORWARD(name) \
    { \
        static struct state_frame this_frame = { 0, 0, NULL, 0, NULL, #name, __LINE__ }; \
        enum { own_place = place }; \
        unsigned long given; \
        if (own_place <= NEAR_CALLS) \
            given = state_enters(&this_frame, caller_place, caller_line, caller_given); \
        else \
            given = state_enters_far(&this_frame, caller_place, caller_line, caller_given); \
        for (;;) {

/* Closes the loop and the state function. Every path that reaches the end
 * of the statements first reads state_loop_end, which nothing else reads or
 * writes: a volatile read is a side effect gcc must keep, so the paths meet
 * in one block that goes back to the top of the loop. Without that block,
 * each nested then statement that ends would become a way back into the
 * loop of its own, and gcc's loop passes, which take such a loop apart into
 * one loop per way back, would take minutes and gigabytes on a thousand
 * nested levels whose statements call anything. One read per round of the
 * loop costs nothing measurable. */
volatile int state_loop_end;
#define ZEVAREV_STATE_END() (void)state_loop_end; }}

/* Calls a state function or a builtin and keeps its result; the generated
 * code adds the ";". A number from the compile-time counter is the call
 * statement's place: two calls on one line differ. A builtin is a macro of
 * the same three parameters that watches the call and then does its work
 * (BUILTIN_CALL); a state function watches the call that enters it. Both
 * take the state's given and give back its new one. */
#define ZEVAREV_CALL(name) given = name(__COUNTER__, __LINE__, given)

/* The first NEAR_CALLS places of the program, which are all of most
 * programs, have the code of their states' entry and return put in place,
 * and so have the first NEAR_IN_STATE call and then/else statements of each
 * of their states; the rest call functions that do the same. gcc would
 * otherwise put in place as much as a function may grow by, at a cost in
 * time that, in a state of thousands of calls or a program of hundreds of
 * states, outweighs anything the robot may gain: each watch put in place
 * costs gcc about a millisecond. */
#define NEAR_CALLS 128
#define NEAR_IN_STATE 24
#define NEAR_PLACE(place) ((place) <= NEAR_CALLS && (place) - own_place <= NEAR_IN_STATE)

/* The head of a then/else statement, deciding on the last call's result; the
 * generated code adds both braced blocks and the "else" between them. It
 * has a place of its own, by which NEAR_PLACE decides whether its check of
 * the result goes in place: a check in place costs gcc as much as a call
 * put in place. */
#define ZEVAREV_IF IF_AT(__COUNTER__)
#define IF_AT(place) if ((NEAR_PLACE(place) ? near_if : far_if)(given, __LINE__))

/* Leaves the state function with a boolean, taking its frame off the stack;
 * the generated code adds the ";". */
#define ZEVAREV_RETURN(value) \
    return (own_place <= NEAR_CALLS ? state_leaves(&this_frame) : state_leaves_far(&this_frame), \
            GIVES(value, GIVEN_CALLS(given)))

/* ---- The builtin robot operations ---- */

/* Each one is a call statement of the builtin: (place, line, given) as
 * ZEVAREV_CALL gives them. A call that NEAR_PLACE admits is watched and
 * its operation done in place; far_ does both for the rest. */
#define BUILTIN_CALL(name, place, line, given) \
    (NEAR_PLACE(place) ? near_##name : far_##name)(place, line, given)
#define ZEVAREV_BUILTIN_move_left(place, line, given) \
    BUILTIN_CALL(move_left, place, line, given)
#define ZEVAREV_BUILTIN_move_right(place, line, given) \
    BUILTIN_CALL(move_right, place, line, given)
#define ZEVAREV_BUILTIN_pick_up_left(place, line, given) \
    BUILTIN_CALL(pick_up_left, place, line, given)
#define ZEVAREV_BUILTIN_pick_up_right(place, line, given) \
    BUILTIN_CALL(pick_up_right, place, line, given)
#define ZEVAREV_BUILTIN_put_down_left(place, line, given) \
    BUILTIN_CALL(put_down_left, place, line, given)
#define ZEVAREV_BUILTIN_put_down_right(place, line, given) \
    BUILTIN_CALL(put_down_right, place, line, given)
#define ZEVAREV_BUILTIN_if_tilt_left(place, line, given) \
    BUILTIN_CALL(if_tilt_left, place, line, given)
#define ZEVAREV_BUILTIN_if_tilt_right(place, line, given) \
    BUILTIN_CALL(if_tilt_right, place, line, given)
#define ZEVAREV_BUILTIN_if_empty_left(place, line, given) \
    BUILTIN_CALL(if_empty_left, place, line, given)
#define ZEVAREV_BUILTIN_if_empty_right(place, line, given) \
    BUILTIN_CALL(if_empty_right, place, line, given)
#define ZEVAREV_BUILTIN_remember(place, line, given) \
    BUILTIN_CALL(remember, place, line, given)
#define ZEVAREV_BUILTIN_recall(place, line, given) \
    BUILTIN_CALL(recall, place, line, given)
#define ZEVAREV_BUILTIN_trace(place, line, given) \
    BUILTIN_CALL(trace, place, line, given)

#endif

/* The generated program follows: a forward declaration of every state, then
 * one function per state. */
