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
 * state's own place from the counter, tells which for ZEVAREV_STATE_END too,
 * and which of its statements NEAR_PLACE puts in place. The state's watch is then
 * kept in given, a variable of the state function that gcc keeps in a
 * register. checked tells the then/else statements whether one of them has
 * found a call result already (see ZEVAREV_IF).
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
        int checked = 0; \
        int returned_at = 0; \
        if (own_place <= NEAR_CALLS) \
            given = state_enters(&this_frame, caller_place, caller_line, caller_given); \
        else \
            given = state_enters_far(&this_frame, caller_place, caller_line, caller_given); \
        (void)checked; \
        for (;;) {

/* Closes the loop and the state function. Every path that reaches the end
 * of the statements first reads state_loop_end, which nothing else reads or
 * writes: a volatile read is a side effect gcc must keep, so the paths meet
 * in one block that goes back to the top of the loop. Without that block,
 * each nested then statement that ends would become a way back into the
 * loop of its own, and gcc's loop passes, which take such a loop apart into
 * one loop per way back, would take minutes and gigabytes on a thousand
 * nested levels whose statements call anything. One read per round of the
 * loop costs nothing measurable.
 *
 * After the loop, where every return statement of the state goes (see
 * ZEVAREV_RETURN), the frame goes off the stack and the result, kept in
 * given, is returned: once a state, however many return statements it has.
 * The step trace shows the return there too (in state_leaves), with the
 * line that each return statement leaves in returned_at: a constant per
 * statement, which costs a run without the trace nothing but a register. */
volatile int state_loop_end;
#define ZEVAREV_STATE_END() \
    (void)state_loop_end; } \
    return (own_place <= NEAR_CALLS \
                ? state_leaves(&this_frame, returned_at, GIVEN_RESULT(given)) \
                : state_leaves_far(&this_frame, returned_at, GIVEN_RESULT(given)), \
            given); }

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
 * put in place.
 *
 * Once a state has made a call, every result after it is a call result, so
 * only the first then/else statement that a run of the state comes to
 * checks (near_if or far_if), and sets checked; the statements after it
 * take the result as it is. Both branches of a then/else statement have
 * checked set, so gcc drops the check of every then/else statement nested
 * in it or after it, and as the branch tests the result alone, nothing of
 * the check is left there. Without that, a state of hundreds of nested
 * levels costs gcc a call and its test at each of them. */
#define ZEVAREV_IF IF_AT(__COUNTER__)
#define IF_AT(place) \
    if ((checked ? (void)0 \
                 : (void)(checked = 1, (NEAR_PLACE(place) ? near_if : far_if)(given, __LINE__))), \
        GIVEN_RESULT(given))

/* Leaves the state function with a boolean: keeps the result in given and
 * leaves the loop, after which the frame goes off the stack (see
 * ZEVAREV_STATE_END); the generated code adds the ";". A return statement
 * stands in a block of the loop's statements, never in a loop of its own.
 * Taking the frame off the stack at every return statement instead would
 * put that code in place once per return statement: in a state of hundreds
 * of nested then/else levels that each return, half as much again as gcc
 * spends on all the rest. */
#define ZEVAREV_RETURN(value) \
    { given = GIVES(value, GIVEN_CALLS(given)); returned_at = __LINE__; break; }

/* ---- The builtin robot operations ---- */

/* Each one is a call statement of the builtin: (place, line, given) as
 * ZEVAREV_CALL gives them. A call that NEAR_PLACE admits is watched and
 * its operation done in place; far_ does both for the rest. */
#define BUILTIN_CALL(name, place, line, given) \
    (NEAR_PLACE(place) ? near_##name : far_##name)(place, line, given)
/* The ZEVAREV_BUILTIN_ macro of each operation, which the generated code
 * calls, is written with the table (run_operations.c). */

#endif

/* The generated program follows: a forward declaration of every state, then
 * one function per state. */
