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

/* Reports the run-time error of kind (a ZEVAREV_KIND_...), whose text is
 * err, and ends the run. */
void die(int kind, const char *err, int linenr)
{
#ifdef ZEVAREV_HOSTED
    /* dodar, running one world on its own, takes the error back here. */
    hosted_error(kind, err, linenr);
#else
    (void)kind;
#endif
    report_starts();
    if (trace_on)
        trace_error(err, linenr);
    fprintf(stderr, "\nError on line %d: %s\n", linenr, err);
    fputs("The world looks like this:\n  ", stderr);
    dump(stderr);
    report_ends();
#ifdef ZEVAREV_HOSTED
    hosted_error_reported();
#endif
    exit(1);
}

void fail(int kind, const char *err, int linenr)
{
    die(kind, err, linenr);
    exit(1);
}

