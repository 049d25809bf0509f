/* ---- Input and output of worlds ---- */
#ifdef COLD_CODE_OPTIONS
#pragma GCC push_options
#pragma GCC optimize("O1")
#endif

/* Standard input is read a line at a time with fgets. A terminal hands over
 * one line at a time, and the worlds that a line completes must be printed
 * before the next line is typed: a read of a large block would wait for
 * more lines than that. Reading a character at a time would serve too, but
 * a world of millions of cells then costs a library call per character. A
 * line longer than the buffer arrives in pieces of IN_SIZE - 1 bytes, and a
 * number or a word may go on from one piece into the next.
 *
 * fgets tells no length, and the input may hold '\0' bytes. So before each
 * fgets every byte that the one before it wrote is set back to '\n', and the
 * two bytes after the part that fgets may fill stay '\n' for good. fgets
 * stops after a '\n', so a piece holds at most one, as its last byte. The
 * first '\n' in the buffer is therefore either the piece's own, followed by
 * the '\0' that fgets adds, or the first byte that fgets left alone, right
 * after that '\0'.
 *
 * The buffer is small on purpose: a larger one reads no faster (a call of
 * fgets costs little beside the bytes it copies), and a small one brings the
 * pieces of long lines, and the numbers and words across them, within reach
 * of short test inputs. */
#define IN_SIZE 1024
char in_buffer[IN_SIZE + 2];
/* The next byte to read, and the '\0' that fgets put after the piece. */
const char *in_next = in_buffer;
const char *in_end = in_buffer;
/* Bytes at the start of in_buffer to set to '\n' before the next fgets: at
 * first all of them, guards included. */
int in_dirty = IN_SIZE + 2;
/* Set when reading failed: the input is then neither ended nor read. */
int in_failed;
/* Set once the first piece is read: a UTF-8 byte order mark, which editors
 * on Windows write first, is skipped at the very start of the input only. */
int in_started;
#ifdef ZEVAREV_HOSTED
/* Where the piece in in_buffer starts in the input, in bytes, and where the
 * word that read_number looked at last starts (the end of the input when
 * only white space was left): a reader of the worlds tells by it where an
 * input error was found. */
long in_piece_start;
long in_word_start;
/* The first number of the input: how many worlds it told (0 before it is
 * read), for a hint on what was read. */
int runs_told;
#endif

/* Reads the next piece of input into in_buffer. Returns 0, with nothing
 * left to read, at the end of the input or after a read error (in_failed). */
int in_fill(FILE *f)
{
    char *p;
    int i;

#ifdef ZEVAREV_HOSTED
    in_piece_start += (long)(in_end - in_buffer);
#endif
    for (i = 0; i < in_dirty; i++)
        in_buffer[i] = '\n';
    in_next = in_buffer;
    if (fgets(in_buffer, IN_SIZE, f) == NULL) {
        /* After a read error the buffer's contents are undefined. */
        in_buffer[0] = '\0';
        in_end = in_buffer;
        in_dirty = IN_SIZE;
        if (ferror(f))
            in_failed = 1;
        return 0;
    }
    p = in_buffer;
    while (*p != '\n')
        p++;
    in_end = p[1] == '\0' ? p + 1 : p - 1;
    in_dirty = (int)(in_end - in_buffer) + 1;
    if (!in_started) {
        in_started = 1;
        if (in_end - in_buffer >= 3 && (unsigned char)in_buffer[0] == 0xEF
            && (unsigned char)in_buffer[1] == 0xBB && (unsigned char)in_buffer[2] == 0xBF)
            in_next += 3;
    }
    return 1;
}

/* The offending word of the last failed read_number, escaped for display:
 * at most FOUND_MAX characters, each taking at most four bytes. */
char found_text[4 * FOUND_MAX + 1];
int found_used;
/* Characters of the offending word seen, shown or not; it stops growing at
 * FOUND_MAX + 1, which is enough to tell that some were left out. */
int found_count;

ROBOT_INLINE int is_blank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/* Adds the character c of the offending word to found_text. */
void found_add(int c)
{
    if (found_count > FOUND_MAX)
        return;
    if (++found_count > FOUND_MAX)
        return;
    if (c == '"' || c == '\\') {
        found_text[found_used++] = '\\';
        found_text[found_used++] = (char)c;
    } else if (c >= 32 && c <= 126) {
        found_text[found_used++] = (char)c;
    } else {
        found_text[found_used++] = '\\';
        found_text[found_used++] = (char)('0' + ((c >> 6) & 7));
        found_text[found_used++] = (char)('0' + ((c >> 3) & 7));
        found_text[found_used++] = (char)('0' + (c & 7));
    }
    found_text[found_used] = '\0';
}

/* Adds the bytes from `from` up to `to` of the offending word. */
void found_add_text(const char *from, const char *to)
{
    while (from != to && found_count <= FOUND_MAX)
        found_add((unsigned char)*from++);
}

/* The word from *word to *p runs on past the end of the piece: its bytes so
 * far go to found_text, and *word and *p move to the start of the next
 * piece. Returns 1 when the input has ended instead. */
int word_goes_on(FILE *f, const char **word, const char **p)
{
    int ended;

    found_add_text(*word, *p);
    ended = !in_fill(f);
    *p = *word = in_next;
    return ended;
}

/* Reads one decimal integer as the conversion "%d" does (white space, an
 * optional sign, digits), but never takes a number outside the range of int.
 * What follows the digits stays unread. The word being read starts at
 * `word` in the buffer; before a new piece replaces it, its bytes so far go
 * to found_text, which an input error shows. */
int read_number(FILE *f, int *value)
{
    const char *p = in_next;
    const char *word;
    unsigned int digit;
    int negative = 0;
    int digits = 0;
    int too_large = 0;
    int ended = 0;
    unsigned long magnitude = 0;
    unsigned long limit;

    found_used = 0;
    found_count = 0;
    found_text[0] = '\0';
    for (;;) {
        while (is_blank((unsigned char)*p))
            p++;
        if (p != in_end)
            break;
        if (!in_fill(f)) {
#ifdef ZEVAREV_HOSTED
            in_word_start = in_piece_start;
#endif
            return in_failed ? READ_ERROR : READ_END;
        }
        p = in_next;
    }
    word = p;
#ifdef ZEVAREV_HOSTED
    in_word_start = in_piece_start + (long)(p - in_buffer);
#endif
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        p++;
    }
    limit = (unsigned long)INT_LIMIT + (negative ? 1 : 0);
    for (;;) {
        /* The '\0' at in_end is no digit, so this stops there. Below a
         * tenth of INT_LIMIT another digit always fits. */
        while ((digit = (unsigned int)((unsigned char)*p - '0')) <= 9) {
            if (magnitude < (unsigned long)(INT_LIMIT / 10))
                magnitude = magnitude * 10 + digit;
            else if (!too_large && magnitude <= (limit - digit) / 10)
                magnitude = magnitude * 10 + digit;
            else
                too_large = 1;
            digits = 1;
            p++;
        }
        if (p != in_end)
            break;
        ended = word_goes_on(f, &word, &p);
        if (ended)
            break;
    }
    if (in_failed)
        return READ_ERROR;
    if (!digits) {
        /* The rest of the word, up to white space or the end of input. */
        while (!ended) {
            while (p != in_end && !is_blank((unsigned char)*p))
                p++;
            if (p != in_end)
                break;
            ended = word_goes_on(f, &word, &p);
        }
        if (in_failed)
            return READ_ERROR;
        found_add_text(word, p);
        in_next = p;
        return READ_BAD;
    }
    in_next = p;
    if (too_large) {
        found_add_text(word, p);
        return READ_RANGE;
    }
    if (!negative)
        *value = (int)magnitude;
    else if (magnitude > (unsigned long)INT_LIMIT)
        *value = -INT_LIMIT - 1;
    else
        *value = -(int)magnitude;
    return READ_OK;
}

/* Ends an input error whose "Input error: expected ..." part is written:
 * names what read_number found instead (status) and stops with status 1. */
void input_failed(int status)
{
    const char *more = found_count > FOUND_MAX ? "..." : "";
    if (status == READ_END)
        fputs("end of input\n", stderr);
    else if (status == READ_ERROR)
        fputs("a read error\n", stderr);
    else if (status == READ_BAD)
        fprintf(stderr, "\"%s\"%s\n", found_text, more);
    else
        fprintf(stderr, "%s%s, which is out of range\n", found_text, more);
    report_ends();
#ifdef ZEVAREV_HOSTED
    hosted_input_error_reported(status);
#endif
    exit(1);
}

void world_too_large(void)
{
    report_starts();
    fprintf(stderr, ZEVAREV_TEXT_WorldTooLarge, run_number, size);
    report_ends();
#ifdef ZEVAREV_HOSTED
    hosted_input_expected(ZEVAREV_KIND_WorldTooLarge, 0);
    hosted_input_error_reported(READ_OK);
#endif
    exit(1);
}

/* Lets the strip of the last world go. */
void release_strip(void)
{
    free(alloc_world);
    free(saved_cells);
    alloc_world = NULL;
    world = NULL;
    saved = NULL;
    saved_cells = NULL;
}

/* Makes the strip of a world of size cells (1 or more), all empty, with the
 * robot on cell 0, both grippers empty and nothing remembered. Returns 0,
 * having made nothing, when the strip would not fit an int or in memory. */
int set_up_strip(void)
{
    if (size > (INT_LIMIT - 1000) / 3)
        return 0;
    alloc_size = 1000 + 3 * size;
    alloc_offset = (alloc_size - size) / 2;
    /* The strip and the room for its cells as kept (see reach_to): both
     * are allocated here, so that a run never stops for want of memory, and
     * the copies only take memory once they are made. */
    alloc_world = (int *)calloc((size_t)alloc_size, sizeof(int));
    saved_cells = (int *)calloc((size_t)alloc_size, sizeof(int));
    if (alloc_world == NULL || saved_cells == NULL) {
        release_strip();
        return 0;
    }
    world = alloc_world + alloc_offset;
    saved = saved_cells + alloc_offset;
    rock_low = alloc_offset;
    rock_high = alloc_offset + size - 1;
    gripper[0] = EMPTY;
    gripper[1] = EMPTY;
    pos = 0;
    remembered = -1;
    return 1;
}

void read_world(FILE *f)
{
    int i;
    int status;

    status = read_number(f, &size);
    if (status != READ_OK) {
        report_starts();
        fprintf(stderr, ZEVAREV_TEXT_SizeExpected, run_number);
#ifdef ZEVAREV_HOSTED
        hosted_input_expected(ZEVAREV_KIND_SizeExpected, 0);
#endif
        input_failed(status);
    }
    if (size == SIGNATURE_SIZE) {
        fputs("ZEVAREV simulator compiled with dodar\n", stdout);
        if (ferror(stdout) && output_lost())
            exit(1);
        return;
    }
    if (size <= 0)
        return;
    if (!set_up_strip())
        world_too_large();
    for (i = 0; i < size; i++) {
        status = read_number(f, &world[i]);
        if (status != READ_OK) {
            report_starts();
            fprintf(stderr, ZEVAREV_TEXT_CellExpected, i + 1, run_number);
#ifdef ZEVAREV_HOSTED
            hosted_input_expected(ZEVAREV_KIND_CellExpected, i + 1);
#endif
            input_failed(status);
        }
    }
}

