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
void die(int kind, const char *err, int linenr) NEVER_RETURNS;
void fail(int kind, const char *err, int linenr) NEVER_RETURNS;
void dump(FILE *f);
int output_lost(void);
void report_starts(void);
void report_ends(void);

