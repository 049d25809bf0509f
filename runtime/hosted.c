/* The simulator runtime as dodar itself runs it: the pieces of the prelude
 * that every C file starts with, without the self-include and the macros of
 * the generated code, and the interpreter in place of the generated state
 * functions. */
#define ZEVAREV_HOSTED 1

#include <setjmp.h>
#include <string.h>

#include "runtime/interpreter.h"

/* A run-time error of a world run on its own (see zevarev_run_world)
 * returns through this; otherwise it returns at once. */
void hosted_error(int kind, const char *err, int linenr);
/* After the report of a run-time error, before the process ends. */
void hosted_error_reported(void);
/* An input error: its kind (ZEVAREV_KIND_..., what was expected) and, for a
 * cell, its number from 1; then, once its report is written and before the
 * process ends, what was found instead (read_number's status). */
void hosted_input_expected(int expected, int cell);
void hosted_input_error_reported(int status);
/* Whether a reader of the worlds (zevarev_read_worlds) is reading: it runs
 * no world and prints nothing. */
int hosted_reading_worlds(void);
/* After each world read (a run of no cells included): 1 when a reader of
 * the worlds took it and nothing is to run, else 0. */
int hosted_world_read(void);
/* After the endless-loop watch keeps a configuration. */
void hosted_configuration_kept(void);
/* After an input error is noted: returns only when no reader of the worlds
 * is reading, which the error otherwise stops. */
void hosted_input_error_caught(void);

#include "runtime/simulator.c"

/* A reader of the worlds runs none and prints nothing: there the
 * simulator's signature size, which makes a run print its line, is one
 * more size below 1. Since no int equals its own complement, read_world
 * then never takes a size for it. */
static const int simulator_signature_size = SIGNATURE_SIZE;
#undef SIGNATURE_SIZE
#define SIGNATURE_SIZE (hosted_reading_worlds() ? ~size : simulator_signature_size)

#include "runtime/run_kinds.c"
#include "runtime/run_operations.c"
#include "runtime/loop_watch.c"
#include "runtime/operations.c"
#include "runtime/states.c"
#include "runtime/world_input.c"
#include "runtime/world_output.c"
#include "runtime/reports.c"
#include "runtime/trace.c"
#include "runtime/program.c"

#include "runtime/interpreter.c"
#include "runtime/error_facts.c"
#include "runtime/world_run.c"
#include "runtime/world_reader.c"
