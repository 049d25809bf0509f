/* Compiled in front of every generated simulator that the simulator fuzz
 * target links in (clang's -include), so that one process can run a
 * simulator many times, on input after input, with the generated C itself
 * unchanged:
 *
 * - main takes the name ZEVAREV_FUZZ_ENTRY, given per program on the
 *   command line, and is the one symbol the object keeps global;
 * - exit returns to the fuzz target (through longjmp) instead of ending
 *   the process;
 * - calloc and free go through the fuzz target, which fails requests for
 *   more memory than a fuzz run may take (the simulator must then report
 *   the world as too large) and frees the strip of a run that ended in an
 *   error;
 * - every global and static variable of the simulator, the recursion
 *   guards of the state functions included, lands in the sections
 *   zevarev_bss and zevarev_data, which the fuzz target restores to their
 *   first contents before each input;
 * - every call statement shows the fuzz target its configuration before the
 *   simulator looks for an endless loop (ZEVAREV_CALL_OBSERVER, expanded in
 *   the prelude, where the names it uses are defined): the target keeps its
 *   own full copies and checks the simulator's verdict against them.
 *
 * stdio.h and stdlib.h are read here first, under their own names; the
 * prelude's includes of them then add nothing. */
#include <stdio.h>
#include <stdlib.h>

__attribute__((visibility("default"))) int ZEVAREV_FUZZ_ENTRY(int argc, char** argv);
#define main ZEVAREV_FUZZ_ENTRY

void zevarev_fuzz_exit(int status) __attribute__((noreturn));
void* zevarev_fuzz_calloc(size_t count, size_t size);
void zevarev_fuzz_free(void* block);
#define exit zevarev_fuzz_exit
#define calloc zevarev_fuzz_calloc
#define free zevarev_fuzz_free

void zevarev_fuzz_call_begins(int run, int place, int last_result, int pos, int left, int right,
                              int remembered, const int* strip, int strip_size);
void zevarev_fuzz_waiting_at(int place);
void zevarev_fuzz_call_ends(void);
#define ZEVAREV_CALL_OBSERVER(place, last_result) \
  do { \
    const struct state_frame* zevarev_frame; \
    zevarev_fuzz_call_begins(run_number, place, last_result, pos, gripper[0], gripper[1], \
                             remembered, alloc_world, alloc_size); \
    for (zevarev_frame = running_frame->caller; zevarev_frame != NULL; \
         zevarev_frame = zevarev_frame->caller) \
      zevarev_fuzz_waiting_at(zevarev_frame->place); \
    zevarev_fuzz_call_ends(); \
  } while (0)

#pragma clang section bss = "zevarev_bss" data = "zevarev_data"
