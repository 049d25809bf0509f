/* The interpreter of checked ZEVAREV programs: dodar runs a program without
 * gcc through it, on the same runtime that starts every C file, so that a
 * run does exactly what the compiled simulator does.
 *
 * A program is one array of instruction words, each instruction its code
 * followed by its operands; the index of an instruction is its place, by
 * which the endless-loop watch tells call statements apart. */
#ifndef ZEVAREV_INTERPRETER_H
#define ZEVAREV_INTERPRETER_H

#ifdef __cplusplus
extern "C" {
#endif

/* The instructions. The first codes call the builtin operations, one for
 * each row of their table, in its order; operand: the line. */
enum zevarev_instruction {
#define OPERATION(name, does, result, words, work, shown) ZEVAREV_OPERATION_##name,
#include "base/operations.def"
#undef OPERATION
    ZEVAREV_OPERATION_COUNT,
    /* Calls a state; operands: the state's index and the line. */
    ZEVAREV_CALL_STATE = ZEVAREV_OPERATION_COUNT,
    /* Decides a then/else statement on the last call's result and goes on
     * at the else branch when it is false; operands: the line and the
     * index of the else branch. */
    ZEVAREV_THEN,
    /* Goes on at another instruction; operand: its index. */
    ZEVAREV_GOTO,
    /* Returns from the running state; operand: the line. */
    ZEVAREV_RETURN_FALSE,
    ZEVAREV_RETURN_TRUE
};

struct zevarev_state {
    /* The index of the first instruction of its statements. */
    int start;
    /* The line of its declaration. */
    int line;
    /* Its name as the C file spells it, "ZEVAREV_STATE_" and the name. */
    const char *name;
};

struct zevarev_program {
    const int *code;
    /* The number of its instruction words. */
    int code_size;
    const struct zevarev_state *states;
    int state_count;
    int main_state;
    /* The most call statements a run may make: the next one stops it with
     * a report of its own, as a run-time error does; 0 for no limit, as the
     * simulator has none. */
    unsigned long long max_calls;
    /* When not NULL, one byte per instruction word, set at the place of
     * each instruction that runs: to 1, or for a then/else statement with
     * ZEVAREV_WENT_TRUE or ZEVAREV_WENT_FALSE, for the way it went, OR-ed
     * in. When NULL, the run keeps such a map of its own, cleared at each
     * configuration the endless-loop watch keeps, for the facts of an
     * endless loop. */
    unsigned char *reached;
};
#define ZEVAREV_WENT_TRUE 2
#define ZEVAREV_WENT_FALSE 4

/* Runs the program on the worlds of standard input, writing what its
 * compiled simulator writes, and returns the exit status; a run-time error
 * ends the process as it ends the simulator. Returns -1, having run nothing,
 * when there is no memory for the program's frames. */
int zevarev_interpret(const struct zevarev_program *program);

/* How a world run on its own ended. */
struct zevarev_world_end {
    /* The text of the run-time error that stopped the run, as the
     * simulator reports it, and its line; NULL when main returned. The text
     * stays valid until the next run. */
    const char *error;
    int line;
    /* The cells from the first rock to the last: count cells from cell
     * first (relative to input cell 0); count and first are 0 when no rock
     * is left. */
    int first;
    int count;
    int *cells;
    /* The robot's cell and what the grippers hold (0 for nothing). */
    int pos;
    int gripper[2];
    /* The calls the run made, the one that failed included. */
    unsigned long long calls;
};

/* Runs the program on the world of count cells (1 or more) given, as the
 * simulator runs one world, and tells in end how the run ended; a run-time
 * error stops the run and is told too, instead of ending the process.
 * Writes nothing. Returns -1 when there is no memory for the run, else 0;
 * end's cells are then the caller's to let go with zevarev_world_end_free. */
int zevarev_run_world(const struct zevarev_program *program, const int *cells, int count,
                      struct zevarev_world_end *end);
void zevarev_world_end_free(struct zevarev_world_end *end);

/* What the simulator knew at the last run-time error, for a hint. */
#define ZEVAREV_FACT_STATES 32
#define ZEVAREV_FACT_LOOP 8
struct zevarev_error_facts {
    /* The error's kind (its row in base/diagnostic_kinds.def), text and
     * line. */
    int kind;
    char error[128];
    int line;
    /* The robot's cell, whether it lies on the strip and what it holds,
     * the grippers and the size of the world. */
    int pos;
    int cell_known;
    int cell;
    int gripper[2];
    int size;
    /* For an endless loop: the earlier call with the same configuration,
     * and its line; 0 otherwise. */
    unsigned long long earlier_call;
    int earlier_line;
    /* The states from main to the running one, and after a recursion the
     * state called again; of a deeper stack the nearest ones, with the
     * number of those further down, main among them, left out. */
    int state_count;
    int states_left_out;
    const char *states[ZEVAREV_FACT_STATES + 1];
    /* Whether any rock lies on the strip, and the cells of the first and
     * the last (relative to input cell 0). */
    int rocks_known;
    int rock_first;
    int rock_last;
    /* After a recursion: the line of the call statement that entered the
     * state again. */
    int call_line;
    /* For an endless loop, what ran in its one period, from the earlier
     * call up to the last one (loop_known is 0 when that was not
     * watched): the then/else statements that ran and always went the
     * same way, with that way (1 for true), and the number that went both
     * ways; the return statements, never run, of the states that ran,
     * with the line of the then/else statement whose branch that it never
     * took holds them (0 when none does). Of each list the first
     * ZEVAREV_FACT_LOOP, by place, with how many there are in all. */
    int loop_known;
    int loop_tests_both_ways;
    int loop_test_count;
    struct {
        int line;
        int answer;
    } loop_tests[ZEVAREV_FACT_LOOP];
    int loop_return_count;
    struct {
        int line;
        int value;
        int test_line;
        const char *state;
    } loop_returns[ZEVAREV_FACT_LOOP];
};
extern struct zevarev_error_facts zevarev_last_error;

/* What an input error of the simulator's reader found instead of what it
 * expected (which its kind, zevarev_last_error.kind, tells: the number of
 * runs, a world's size, a cell numbered from 1 of world `world`, or room for
 * a world too large): the end of the input, a read error, a word that is no
 * number, or a number out of range. zevarev_last_error.error is then
 * "Input error". */
enum {
    ZEVAREV_FOUND_END = 1,
    ZEVAREV_FOUND_READ_ERROR,
    ZEVAREV_FOUND_WORD,
    ZEVAREV_FOUND_RANGE,
    ZEVAREV_FOUND_TOO_LARGE
};
struct zevarev_input_facts {
    int world;
    int cell;
    int found;
    /* How many worlds the input's first number told (0 for an error in it). */
    int runs;
    /* The word found, as the report shows it without quotes ("" for the
     * end of the input or a read error); valid until the next read. */
    const char *word;
    /* The size of the world being read (for a cell or a world too large). */
    int size;
    /* Where, in bytes from the start of standard input, what was found
     * starts: the word, the end of the input, or for a world too large its
     * size. */
    long offset;
};
extern struct zevarev_input_facts zevarev_input_error;

/* Reads the worlds of standard input from its start as a run reads them,
 * and runs none: each run's world goes to take_world as soon as it is read,
 * with the run's number (from 1), the size read and its count cells (none,
 * and cells NULL, for a size below 1, which makes a run of nothing), valid
 * during the call; take_world may run it (zevarev_run_world), and returns 0
 * to stop the reading, else 1. After an input error among a world's cells,
 * that world goes to it last, with the count cells read before the error.
 * It writes an input error's report on standard error, as a run does, and
 * nothing on standard output (the simulator's signature size, which makes
 * a run print a line, is a world of no cells here). Returns 1 when the runs
 * were all read (what follows them is never read, as a run never reads
 * it), 0 when an input error stopped the reading (zevarev_input_error then
 * tells it), or -1 when take_world stopped it. Reading a world takes the
 * memory that running it would, so a world too large for a run is too
 * large here; a number of runs takes none. */
int zevarev_read_worlds(int (*take_world)(void *data, int run, int size, const int *cells,
                                          int count),
                        void *data);

/* Called by take_world: lets the strip that holds the cells handed over go,
 * which are then no longer valid. A taker that runs a copy of them holds no
 * second strip. */
void zevarev_let_world_go(void);

/* What standard input held after the runs that a reading ended well (a
 * run's or zevarev_read_worlds'): the first number, how many worlds it
 * told, and the size of the last world read; then the first `count` words
 * that follow, in `text` as the input has them, one space between them (a
 * word that is no number escaped as an input error shows it), whether more
 * follow them, and where the first starts, in bytes from the start of
 * standard input. */
#define ZEVAREV_REST_WORDS 3
struct zevarev_input_rest {
    int runs;
    int size;
    int count;
    char text[ZEVAREV_REST_WORDS * (4 * 40 + 4) + 1];
    int more;
    long offset;
};

/* Reads on after the runs, at most ZEVAREV_REST_WORDS + 1 words; with
 * may_wait 0 (a terminal's input) no further than the line already read.
 * Returns rest->count. */
int zevarev_read_rest(int may_wait, struct zevarev_input_rest *rest);

/* Called, when set, after the report of a run-time error and before the
 * run ends: a host adds what it has to say there. */
extern void (*zevarev_error_reported)(void);

#ifdef __cplusplus
}
#endif

#endif
