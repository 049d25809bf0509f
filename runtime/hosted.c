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
void hosted_error(const char *err, int linenr);
/* After the report of a run-time error, before the process ends. */
void hosted_error_reported(void);

/* An input error's report is caught as the pieces write it, for its hint:
 * they write it with fputs and fprintf, and end the process with exit. The
 * pieces stay as every C file has them; only their calls of these three
 * are turned to the host's here. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

int hosted_fputs(const char *text, FILE *f);
int hosted_fprintf(FILE *f, const char *format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 2, 3)))
#endif
    ;
void hosted_exit(int status)
#ifdef __GNUC__
    __attribute__((noreturn))
#endif
    ;
#define fputs hosted_fputs
#define fprintf hosted_fprintf
#define exit hosted_exit

#include "runtime/simulator.c"
#include "runtime/loop_watch.c"
#include "runtime/operations.c"
#include "runtime/states.c"
#include "runtime/worlds.c"
#include "runtime/reports.c"
#include "runtime/trace.c"
#include "runtime/program.c"

#undef fputs
#undef fprintf
#undef exit

/* The line of an input error as written so far; complete at its "\n". */
char zevarev_input_error_line[256];
size_t input_error_used;
enum { NO_INPUT_ERROR, INPUT_ERROR_WRITTEN, INPUT_ERROR_DONE } input_error_state;

void note_input_error_text(FILE *f, const char *text)
{
    if (f != stderr || input_error_state == INPUT_ERROR_DONE)
        return;
    if (input_error_state == NO_INPUT_ERROR) {
        if (strncmp(text, "Input error: ", 13) != 0)
            return;
        input_error_state = INPUT_ERROR_WRITTEN;
        input_error_used = 0;
    }
    for (; *text != '\0'; text++) {
        if (*text == '\n') {
            input_error_state = INPUT_ERROR_DONE;
            break;
        }
        if (input_error_used + 1 < sizeof zevarev_input_error_line)
            zevarev_input_error_line[input_error_used++] = *text;
    }
    zevarev_input_error_line[input_error_used] = '\0';
}

int hosted_fputs(const char *text, FILE *f)
{
    note_input_error_text(f, text);
    return fputs(text, f);
}

int hosted_fprintf(FILE *f, const char *format, ...)
{
    va_list args;
    int written;
    char text[sizeof zevarev_input_error_line];

    va_start(args, format);
    written = vfprintf(f, format, args);
    va_end(args);
    if (f == stderr && (input_error_state == INPUT_ERROR_WRITTEN || strncmp(format, "Input error: ", 13) == 0)) {
        va_start(args, format);
        vsnprintf(text, sizeof text, format, args);
        va_end(args);
        note_input_error_text(f, text);
    }
    return written;
}

/* Ends the process; after an input error's report, the host has its say
 * first: zevarev_last_error holds the error "Input error" and the world's
 * size, zevarev_input_error_line the line. */
void hosted_exit(int status)
{
    if (input_error_state == INPUT_ERROR_DONE) {
        memset(&zevarev_last_error, 0, sizeof zevarev_last_error);
        strcpy(zevarev_last_error.error, "Input error");
        zevarev_last_error.size = size;
        if (zevarev_error_reported != NULL)
            zevarev_error_reported();
    }
    exit(status);
}

#include "runtime/interpreter.c"
