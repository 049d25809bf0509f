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
