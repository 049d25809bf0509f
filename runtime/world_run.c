/* One world run on its own (zevarev_run_world in interpreter.h): the strip
 * made from the cells given, a run-time error caught instead of ending the
 * process (see error_facts.c), and the final strip kept for the caller. */

/* The rocks of the strip from the first to the last, into end. */
int keep_final_cells(struct zevarev_world_end *end)
{
    int low = rock_low;
    int high = rock_high;

    while (low <= high && alloc_world[low] == EMPTY)
        low++;
    while (high >= low && alloc_world[high] == EMPTY)
        high--;
    end->count = high - low + 1;
    if (end->count == 0)
        return 1;
    end->first = low - alloc_offset;
    end->cells = (int *)malloc((size_t)end->count * sizeof(int));
    if (end->cells == NULL)
        return 0;
    memcpy(end->cells, alloc_world + low, (size_t)end->count * sizeof(int));
    return 1;
}

int zevarev_run_world(const struct zevarev_program *program, const int *cells, int count,
                      struct zevarev_world_end *end)
{
    jmp_buf catcher;
    int kept;

    memset(end, 0, sizeof *end);
    if (count < 1 || !load_program(program))
        return -1;
    size = count;
    run_number = 1;
    if (!set_up_strip()) {
        unload_program();
        return -1;
    }
    memcpy(world, cells, (size_t)count * sizeof(int));
    trace_on = 0;
    loop_watch_starts();
    world_catcher = &catcher;
    if (setjmp(catcher) == 0) {
        (void)ZEVAREV_STATE_main(MAIN_CALLER, 0, MAIN_CALLER_GIVEN);
    } else {
        end->error = zevarev_last_error.error;
        end->line = zevarev_last_error.line;
    }
    world_catcher = NULL;
    /* Every call counted down one of the stretch's, the failing one too;
     * those of the stretch it ended in that were left are not made. */
    end->calls =
        (program->max_calls == 0 ? ~0ULL : program->max_calls) - calls_left - calls_allowed;
    end->pos = pos;
    end->gripper[0] = gripper[0];
    end->gripper[1] = gripper[1];
    kept = keep_final_cells(end);
    release_strip();
    unload_program();
    return kept ? 0 : -1;
}

void zevarev_world_end_free(struct zevarev_world_end *end)
{
    free(end->cells);
    end->cells = NULL;
}
