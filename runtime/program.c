/* ---- The simulator program ---- */


void run(void)
{
    read_world(stdin);
#ifdef ZEVAREV_HOSTED
    /* A reader of the worlds takes each world and runs none. */
    if (hosted_world_read())
        return;
#endif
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
    release_strip();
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
        fputs(ZEVAREV_TEXT_RunsExpected, stderr);
#ifdef ZEVAREV_HOSTED
        hosted_input_expected(ZEVAREV_KIND_RunsExpected, 0);
#endif
        input_failed(status);
    }
#ifdef ZEVAREV_HOSTED
    runs_told = count;
#endif
    for (i = 0; i < count; i++) {
        run_number = i + 1;
        run();
    }
}

/* Runs every world of standard input and returns the exit status. */
int simulate(void)
{
    trace_start();
    runs();
    if (trace_on && (fflush(stderr) != 0 || ferror(stderr)))
        trace_lost();
    return output_lost() ? 1 : 0;
}

/* dodar runs a program without gcc through the same runtime, built into it
 * with ZEVAREV_HOSTED defined: the program's states are then interpreted,
 * and the simulator has no main of its own. */
#ifndef ZEVAREV_HOSTED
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
    return simulate();
}
#endif

#ifdef COLD_CODE_OPTIONS
#pragma GCC pop_options
#endif

