/* The C interface, used from C as a C program uses it: whole texts, texts cut
 * into pieces everywhere, the buffer form and its bound, sinks that stop,
 * and converters used again after finishing. */
#include <at2ansi/at2ansi.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Counts failed checks over the whole run, and main turns it into the exit status. Its address
   also serves test_sauce_refusals as a pointer that is not NULL. */
static int failures;

/* Reports a failure and goes on: it does not leave the calling function, so a test that would use
   a NULL pointer next has to return by itself. The condition is evaluated once, the message's
   arguments only when it fails. The do-while makes the macro one statement, so that it can be the
   body of a loop without braces. */
#define CHECK(condition, ...)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            fprintf(stderr, "%s:%d: %s: ", __FILE__, __LINE__, #condition);                        \
            fprintf(stderr, __VA_ARGS__);                                                          \
            fputc('\n', stderr);                                                                   \
            ++failures;                                                                            \
        }                                                                                          \
    } while (0)

/* Holds output that may contain NUL bytes, so `size` alone says where it ends and nothing
   terminates `data`. Tests start it as {{0}, 0}. It is a plain value, which lets convert_cut
   return it. */
struct text {
    char data[4096];
    size_t size;
};

/* Appends to a struct text; stops only when it is full. */
static int append(void* context, const char* data, size_t size)
{
    struct text* text = context;
    /* Compares with the room left instead of adding the sizes, which could wrap. With 4000 bytes
       held, a piece of 96 is taken and one of 97 refused whole, without copying part of it. */
    if (size > sizeof text->data - text->size)
        return 1;
    memcpy(text->data + text->size, data, size);
    text->size += size;
    return 0;
}

/* Takes `room` more bytes, then stops. */
struct stopping_sink {
    struct text taken;
    /* What may still come, counted down with each piece taken; it is not the total the sink began
       with. */
    size_t room;
};

static int take_until_full(void* context, const char* data, size_t size)
{
    struct stopping_sink* sink = context;
    /* A piece too large is refused whole and leaves `room` as it was. The sink can therefore stop
       with fewer bytes taken than it had room for: 10 bytes of room and a piece of 11 take
       nothing. */
    if (size > sink->room)
        return 1;
    sink->room -= size;
    return append(&sink->taken, data, size);
}

/* The sizes are compared first, so memcmp reads only bytes that both sides have. Neither side is
   treated as a C string, because examples contain NUL bytes. */
static int same(const struct text* text, const char* expected, size_t size)
{
    return text->size == size && memcmp(text->data, expected, size) == 0;
}

/* Input and output carry their sizes, since strlen would stop at the first NUL: it gives 1 for the
   input "a\0@07@\0b", which has 8 bytes. */
struct example {
    const char* name;
    const char* input;
    size_t input_size;
    const char* output;
    size_t output_size;
};

/* sizeof counts a literal's closing NUL, hence the - 1. The arguments have to be string literals:
   of a pointer, sizeof would give the pointer's own size. */
#define EXAMPLE(name, input, output) {name, input, sizeof input - 1, output, sizeof output - 1}

/* Expected output of a converter without flags. In "@1F@" the 1 gives 44 and the F gives 1; in
   "@C8@" the C gives 5 and 41, the 8 gives 1 and 30. That last sequence is 14 bytes from 4, the
   growth the tests of the bound rely on. An example added here must also fit the 64 single cuts of
   test_whole_and_cut_texts. */
static const struct example examples[] = {
    EXAMPLE("colour", "@1F@hi", "\x1b[0;1;44mhi"),
    EXAMPLE("longest sequence", "@C8@", "\x1b[0;1;5;30;41m"),
    EXAMPLE("third character dropped", "a@1Fx@b", "a\x1b[0;1;44mb"),
    EXAMPLE("clear screen", "@CLS@", "\x1b[2J"),
    EXAMPLE("not a code", "@ZZ@ @Hello @G1x@", "@ZZ@ @Hello @G1x"),
    EXAMPLE("unfinished at the end", "x@1", "x@1"),
    EXAMPLE("NUL bytes pass through", "a\0@07@\0b", "a\0\x1b[0m\0b"),
    EXAMPLE("Ctrl-Z ends the text", "done\x1a@1F@ more", "done"),
    EXAMPLE("Ctrl-Z inside a code", "@1\x1a@after", "@1\x1a@after"),
    EXAMPLE("codes back to back", "@C8@@C8@@C8@", "\x1b[0;1;5;30;41m\x1b[0;1;5;30;41m\x1b[0;1;5;30;41m"),
    EXAMPLE("empty", "", ""),
};
#define EXAMPLES (sizeof examples / sizeof examples[0])

/* Converts the pieces that `cuts` (ascending offsets, `cut_count` of them)
 * make of the example's input, through the sink form. */
static struct text convert_cut(at2ansi_converter* converter, const struct example* example,
                               const size_t* cuts, size_t cut_count)
{
    struct text converted = {{0}, 0};
    size_t start = 0;
    /* One round more than there are cuts, for the piece from the last cut to the end: cuts {1, 3}
       of 6 bytes give 0-1, 1-3 and 3-6. Equal cuts give an empty piece. Without cuts the whole
       input is one piece and `cuts` is never read, so it may be NULL. */
    for (size_t i = 0; i <= cut_count; ++i) {
        size_t end = i < cut_count ? cuts[i] : example->input_size;
        int error = at2ansi_convert(converter, example->input + start, end - start, append, &converted);
        CHECK(error == AT2ANSI_OK, "%s: %s", example->name, at2ansi_error_message(error));
        start = end;
    }
    /* Finishing writes what is still held back, such as the "@1" of "x@1", and readies the
       converter, which the callers use for one conversion after another. */
    int error = at2ansi_finish(converter, append, &converted);
    CHECK(error == AT2ANSI_OK, "%s: %s", example->name, at2ansi_error_message(error));
    return converted;
}

/* All conversions run on the same converter, so state left over from one of them would show as a
   wrong result in a later one. */
static void test_whole_and_cut_texts(at2ansi_converter* converter)
{
    for (size_t e = 0; e < EXAMPLES; ++e) {
        const struct example* example = &examples[e];
        struct text whole = convert_cut(converter, example, NULL, 0);
        CHECK(same(&whole, example->output, example->output_size), "%s: wrong whole conversion", example->name);

        /* Every cut into two pieces and every cut into three. */
        for (size_t first = 0; first <= example->input_size; ++first) {
            /* `second` starts at `first`, so each pair comes once: 12 bytes of input make 13 * 14
               / 2 = 91 pairs. Pairs with a cut at 0 or at the end, or with two equal cuts, leave
               an empty piece and so cover the cuts into two. */
            for (size_t second = first; second <= example->input_size; ++second) {
                size_t cuts[2] = {first, second};
                struct text cut = convert_cut(converter, example, cuts, 2);
                CHECK(same(&cut, example->output, example->output_size), "%s: cut at %zu and %zu",
                      example->name, first, second);
            }
        }

        /* One byte at a time. */
        size_t singles[64];
        /* Too long an input counts as a failure instead of passing untested, and is skipped before
           the loop below could write past `singles`. */
        if (example->input_size > sizeof singles / sizeof singles[0]) {
            CHECK(0, "%s: too long to cut up", example->name);
            continue;
        }
        /* Cuts after each byte, the last at the very end, so that the final piece convert_cut
           makes is empty. For the empty example nothing is filled in and nothing is read. */
        for (size_t i = 0; i < example->input_size; ++i)
            singles[i] = i + 1;
        struct text single = convert_cut(converter, example, singles, example->input_size);
        CHECK(same(&single, example->output, example->output_size), "%s: one byte at a time", example->name);
    }
}

/* A buffer of exactly the bound, with a guard after it that must stay as it is. */
static void test_buffer_form(at2ansi_converter* converter)
{
    enum { guard = 32, fill = 0x5a };
    for (size_t e = 0; e < EXAMPLES; ++e) {
        const struct example* example = &examples[e];
        /* Asked of the converter in use, since the flags and the width it was opened with can
           change the bound. */
        size_t bound = at2ansi_bound(converter, example->input_size);
        char* buffer = malloc(bound + guard);
        /* CHECK only counts the failure, so the return below is what keeps the NULL from being
           used. */
        CHECK(buffer != NULL, "no memory for the buffer");
        if (!buffer)
            return;

        /* Starts at a value no refused call may leave, so that the 0 checked below must have been
           stored by the call. */
        size_t written = 99;
        /* The room is judged by the bound, not by what the input turns out to need: even the empty
           example is refused one byte below it. The refusal must leave the converter untouched, as
           the same input is converted in full next. */
        int error = at2ansi_convert_into(converter, example->input, example->input_size, buffer, bound - 1, &written);
        CHECK(error == AT2ANSI_NO_ROOM && written == 0, "%s: a buffer below the bound is taken", example->name);

        /* Filled only now, after the refused call, so that the check at the end of the loop
           concerns the accepted calls alone. */
        memset(buffer, fill, bound + guard);
        error = at2ansi_convert_into(converter, example->input, example->input_size, buffer, bound, &written);
        CHECK(error == AT2ANSI_OK, "%s: %s", example->name, at2ansi_error_message(error));
        /* Converting may not use up the bound: at least the bound of an empty piece has to remain,
           because finishing needs that much even when it writes little. */
        size_t rest = bound - written;
        CHECK(rest >= at2ansi_bound(converter, 0), "%s: no room left to finish", example->name);
        size_t finished = 0;
        error = at2ansi_finish_into(converter, buffer + written, rest, &finished);
        CHECK(error == AT2ANSI_OK, "%s: finishing: %s", example->name, at2ansi_error_message(error));

        struct text converted = {{0}, 0};
        /* Called directly to bring the buffer into the form that `same` compares. Its result is
           not needed: output too large for the text would be left out, and the comparison would
           fail. */
        append(&converted, buffer, written + finished);
        CHECK(same(&converted, example->output, example->output_size), "%s: wrong conversion into a buffer",
              example->name);
        /* Starts at the end of the output and not at the bound, so that the unused bytes within
           the bound are checked as well as the guard. */
        for (size_t i = written + finished; i < bound + guard; ++i)
            CHECK((unsigned char)buffer[i] == fill, "%s: byte %zu written past the output", example->name, i);
        free(buffer);
    }
}

/* The bound holds when held-back characters make the longest sequence:
 * with the next piece, or when finishing converts a code held back whole. */
static void test_bound_covers_held_codes(at2ansi_converter* converter)
{
    enum { fill = 0x5a };
    static const char longest[] = "\x1b[0;1;5;30;41m";
    /* What the first piece leaves held back counts towards the second call or the finish. In "@C8"
       and "@" a single new byte completes a code and brings out 14 bytes, so a bound reckoned from
       that one byte alone would be too small. In the pair with an empty second piece, nothing new
       arrives at all. */
    static const struct {
        const char* first;
        const char* second;
    } cuts[] = {{"@C8", "@"}, {"@C8@", ""}, {"x@C8", "@"}, {"@C", "8@"}};
    for (size_t c = 0; c < sizeof cuts / sizeof cuts[0]; ++c) {
        char buffer[128];
        size_t written = 0, total = 0;
        memset(buffer, fill, sizeof buffer);
        /* The first piece may use the whole buffer; only the calls after it are held to their
           bounds. */
        at2ansi_convert_into(converter, cuts[c].first, strlen(cuts[c].first), buffer, sizeof buffer, &written);
        total += written;
        size_t bound = at2ansi_bound(converter, strlen(cuts[c].second));
        /* The capacity given is the bound, not the larger room that the buffer has, so that a
           bound too small would show as an error. */
        int error = at2ansi_convert_into(converter, cuts[c].second, strlen(cuts[c].second), buffer + total, bound,
                                         &written);
        CHECK(error == AT2ANSI_OK && written <= bound, "%s|%s: %s, %zu bytes of %zu", cuts[c].first, cuts[c].second,
              at2ansi_error_message(error), written, bound);
        total += written;
        size_t finishing = at2ansi_bound(converter, 0);
        /* First the rest of the second piece's bound must contain the bound for finishing, as the
           one-buffer use requires; then the finish is given exactly that smaller amount. */
        CHECK(bound - written >= finishing, "%s|%s: no room left to finish", cuts[c].first, cuts[c].second);
        error = at2ansi_finish_into(converter, buffer + total, finishing, &written);
        CHECK(error == AT2ANSI_OK && written <= finishing, "%s|%s: finishing: %s, %zu bytes of %zu", cuts[c].first,
              cuts[c].second, at2ansi_error_message(error), written, finishing);
        total += written;
        /* 1 for "x@C8", whose x is written ahead of the sequence, and 0 for the others. The total
           must then be 1 + 14 or 14 bytes. */
        size_t start = cuts[c].first[0] == 'x';
        CHECK(total == start + sizeof longest - 1 && memcmp(buffer + start, longest, sizeof longest - 1) == 0,
              "%s|%s: wrong conversion", cuts[c].first, cuts[c].second);
        for (size_t i = total; i < sizeof buffer; ++i)
            CHECK((unsigned char)buffer[i] == fill, "%s|%s: byte %zu written past the output", cuts[c].first,
                  cuts[c].second, i);
    }
    /* A bound too large for size_t must come out as SIZE_MAX. A wrapped result would be a small
       number that a caller might allocate. */
    CHECK(at2ansi_bound(converter, SIZE_MAX) == SIZE_MAX, "the bound wraps around");
    /* The growth alone overflows here: 4 bytes can become 14, which is 3.5 for each byte, so a
       third of SIZE_MAX already needs more than SIZE_MAX. */
    CHECK(at2ansi_bound(converter, SIZE_MAX / 3) == SIZE_MAX, "the bound wraps around");
}

/* A sink that stops leaves the converter as it was before the call: stopped
 * at every point of its output, a call leaves "@1" held back and its piece
 * unseen, so that converting the piece again gives the whole text once. */
static void test_stopping_sink(at2ansi_converter* converter)
{
    static const char expected[] = "\x1b[0;1;44mhello @1";
    static const char piece[] = "F@hello @1";
    /* `expected` has 17 characters, of which the call under test writes 15, the last "@1" staying
       held back. Rooms 0 to 14 therefore stop it, and 15 to 17 let it through. */
    for (size_t room = 0; room < sizeof expected; ++room) {
        struct text converted = {{0}, 0};
        /* Leaves "@1" held back before the call under test, so that a stop has held characters to
           lose as well as the piece. */
        at2ansi_convert(converter, "@1", 2, append, &converted);
        /* The inner braces are the taken text, its data and its size; `room` comes last. */
        struct stopping_sink sink = {{{0}, 0}, room};
        int error = at2ansi_convert(converter, piece, sizeof piece - 1, take_until_full, &sink);
        if (error == AT2ANSI_OK) {
            /* All of it fitted: the second "@1" is held back. */
            append(&converted, sink.taken.data, sink.taken.size);
        } else {
            CHECK(error == AT2ANSI_SINK_STOPPED, "room %zu: %s", room, at2ansi_error_message(error));
            CHECK(sink.taken.size <= room, "room %zu: the sink took %zu bytes", room, sink.taken.size);
            /* What the stopped sink took is thrown away and the whole piece converted again.
               Adding the part taken would double it, and a converter that had moved on would leave
               a gap. */
            at2ansi_convert(converter, piece, sizeof piece - 1, append, &converted);
        }
        /* Both ways end here: finishing writes the second "@1", which no code completes. */
        at2ansi_finish(converter, append, &converted);
        CHECK(same(&converted, expected, sizeof expected - 1), "room %zu: the text was lost or doubled", room);
    }

    struct text converted = {{0}, 0};
    /* "ab" is written at once and "@1" held back, so the finish has 2 bytes to write and a sink
       without room must stop it. */
    at2ansi_convert(converter, "ab@1", 4, append, &converted);
    struct stopping_sink none = {{{0}, 0}, 0};
    CHECK(at2ansi_finish(converter, take_until_full, &none) == AT2ANSI_SINK_STOPPED, "finishing was not stopped");
    /* The second finish must still have the "@1": a stopped finish may neither drop it nor ready
       the converter for a new text. */
    at2ansi_finish(converter, append, &converted);
    CHECK(same(&converted, "ab@1", 4), "a stopped finish lost what was held back");
}

/* Finishing, after a Ctrl-Z too, leaves the converter ready for a new text. */
static void test_reuse_after_finish(at2ansi_converter* converter)
{
    struct text converted = {{0}, 0};
    at2ansi_convert(converter, "x\x1a@1F@", 6, append, &converted);
    /* The end of the text lasts beyond the piece that held the Ctrl-Z: this whole piece is
       dropped, as was the code after the Ctrl-Z in the first. */
    at2ansi_convert(converter, "ignored", 7, append, &converted);
    at2ansi_finish(converter, append, &converted);
    CHECK(same(&converted, "x", 1), "the Ctrl-Z did not end the text");

    /* `converted` goes on growing over the three texts, so each expected string begins with the
       one before it: 1 byte, then 12 more for the sequence, y and "@1". */
    at2ansi_convert(converter, "@1F@y@1", 7, append, &converted);
    at2ansi_finish(converter, append, &converted);
    CHECK(same(&converted, "x\x1b[0;1;44my@1", 13), "the next text was not converted anew");

    /* Together with the "@1" that ended the text before, "F@" would make a code. It must come out
       as the plain two characters, because finishing already wrote the "@1". */
    at2ansi_convert(converter, "F@", 2, append, &converted);
    at2ansi_finish(converter, append, &converted);
    CHECK(same(&converted, "x\x1b[0;1;44my@1F@", 15), "the held-back code outlived its text");
}

static void test_new_and_messages(void)
{
    /* ~0u sets every bit, so bits that are no flag are among them. at2ansi_new has no error code
       to return and answers with NULL. */
    CHECK(at2ansi_new(~0u) == NULL, "unknown flags were taken");
    /* The -1 stands for a code outside the list, which must get a message of its own too and not
       one of the known ones. */
    const int errors[] = {AT2ANSI_OK, AT2ANSI_NO_MEMORY, AT2ANSI_NO_ROOM, AT2ANSI_SINK_STOPPED,
                          AT2ANSI_NULL_ARGUMENT, AT2ANSI_BAD_ARGUMENT, AT2ANSI_NO_SAUCE, AT2ANSI_BAD_STRUCT,
                          AT2ANSI_BAD_WIDTH, -1};
    /* `j` stays below `i`, so that no code is compared with itself and each pair is compared once:
       10 codes make 45 pairs. */
    for (size_t i = 0; i < sizeof errors / sizeof errors[0]; ++i)
        for (size_t j = 0; j < i; ++j)
            CHECK(strcmp(at2ansi_error_message(errors[i]), at2ansi_error_message(errors[j])) != 0,
                  "codes %d and %d read alike", errors[i], errors[j]);
    /* Has no result to check: the test is that the call returns. */
    at2ansi_free(NULL);
}

/* The widest screen is taken, a wider one refused with a message that names
 * the range. */
static void test_widest_screen(void)
{
    at2ansi_converter* converter = NULL;
    CHECK(at2ansi_open(AT2ANSI_DEFAULT, AT2ANSI_WIDEST_SCREEN, &converter) == AT2ANSI_OK, "the widest refused");
    at2ansi_free(converter);
    /* The pointer still holds the freed converter. Without the reset, the check for NULL after the
       refused call could fail on that old value. */
    converter = NULL;
    int error = at2ansi_open(AT2ANSI_HTML, AT2ANSI_WIDEST_SCREEN + 1, &converter);
    CHECK(error == AT2ANSI_BAD_WIDTH && converter == NULL, "a wider screen: %s", at2ansi_error_message(error));
    /* Compared as a literal, so a change of AT2ANSI_WIDEST_SCREEN or of the wording has to be made
       here too. */
    CHECK(strcmp(at2ansi_error_message(AT2ANSI_BAD_WIDTH), "the width must be 1 to 1000 columns") == 0,
          "the message for a width: %s", at2ansi_error_message(AT2ANSI_BAD_WIDTH));
}

/* Every argument that must be given, left out in turn, is refused without
 * a crash, and the converter goes on as if the call had not been made. */
static void test_null_arguments(void)
{
    at2ansi_converter* converter = at2ansi_new(AT2ANSI_DEFAULT);
    struct text converted = {{0}, 0};
    char buffer[64];
    /* Begins at 99 and must be 0 after the calls below: refused calls that are given a `written`
       have to store 0 in it. */
    size_t written = 99;
    /* The calls run while the array is being initialised, and C leaves their order open. None of
       them may therefore depend on another, and every result is in place before the loop looks at
       it. */
    const struct {
        const char* name;
        int error;
    } calls[] = {
        {"convert, no converter", at2ansi_convert(NULL, "@1F@", 4, append, &converted)},
        {"convert, no sink", at2ansi_convert(converter, "@1F@", 4, NULL, &converted)},
        {"convert, no piece", at2ansi_convert(converter, NULL, 4, append, &converted)},
        {"finish, no converter", at2ansi_finish(NULL, append, &converted)},
        {"finish, no sink", at2ansi_finish(converter, NULL, &converted)},
        {"convert_into, no converter", at2ansi_convert_into(NULL, "x", 1, buffer, sizeof buffer, &written)},
        {"convert_into, no piece", at2ansi_convert_into(converter, NULL, 1, buffer, sizeof buffer, &written)},
        {"convert_into, no buffer", at2ansi_convert_into(converter, "x", 1, NULL, sizeof buffer, &written)},
        {"convert_into, no written", at2ansi_convert_into(converter, "x", 1, buffer, sizeof buffer, NULL)},
        {"finish_into, no converter", at2ansi_finish_into(NULL, buffer, sizeof buffer, &written)},
        {"finish_into, no buffer", at2ansi_finish_into(converter, NULL, sizeof buffer, &written)},
        {"finish_into, no written", at2ansi_finish_into(converter, buffer, sizeof buffer, NULL)},
    };
    for (size_t i = 0; i < sizeof calls / sizeof calls[0]; ++i)
        CHECK(calls[i].error == AT2ANSI_NULL_ARGUMENT, "%s: %s", calls[i].name, at2ansi_error_message(calls[i].error));
    CHECK(written == 0, "a refused call left `written` at %zu", written);
    /* The bound has no way to report an error, so 0 is its answer for a missing converter. */
    CHECK(at2ansi_bound(NULL, 10) == 0, "a bound for no converter");
    /* An empty piece may be NULL. */
    CHECK(at2ansi_convert(converter, NULL, 0, append, &converted) == AT2ANSI_OK, "an empty NULL piece was refused");
    /* A whole code and a letter after all those refusals: a refused "@1F@" that had been kept
       would appear in front of them and make the text longer than 10 bytes. */
    at2ansi_convert(converter, "@1F@x", 5, append, &converted);
    at2ansi_finish(converter, append, &converted);
    CHECK(same(&converted, "\x1b[0;1;44mx", 10), "the refused calls changed the text");
    at2ansi_free(converter);
}

/* Each flag, whole and through a buffer of the bound, with its guard. */
/* A page's title is shown as text, and comes with the next page only. */
static void test_page_title(void)
{
    at2ansi_converter* converter = NULL;
    CHECK(at2ansi_open(AT2ANSI_HTML, 0, &converter) == AT2ANSI_OK, "no page converter");
    /* The check above only counts the failure; without a converter the rest of the test has
       nothing to work on. */
    if (!converter)
        return;
    CHECK(at2ansi_set_title(converter, NULL) == AT2ANSI_NULL_ARGUMENT, "a NULL title was taken");
    /* Has markup characters and a character beyond ASCII, to tell what is rewritten from what
       passes through. */
    CHECK(at2ansi_set_title(converter, "<Welcome> & \xe2\x98\xba") == AT2ANSI_OK, "the title was refused");
    struct text page = {{0}, 0};
    at2ansi_convert(converter, "hi", 2, append, &page);
    at2ansi_finish(converter, append, &page);
    /* strstr needs a terminator, which struct text does not promise. A page that fills all 4096
       bytes loses its last one to it instead of being terminated past the end. */
    page.data[page.size < sizeof page.data ? page.size : sizeof page.data - 1] = '\0';
    /* The angle brackets and the ampersand come out as references, the three UTF-8 bytes as they
       were given. */
    CHECK(strstr(page.data, "<title>&lt;Welcome&gt; &amp; \xe2\x98\xba</title>") != NULL, "wrong title in %s", page.data);
    at2ansi_free(converter);

    at2ansi_converter* rows = NULL;
    at2ansi_open(AT2ANSI_DEFAULT, 80, &rows);
    /* A converter that writes no page still accepts a title, so a caller need not ask for the form
       first. The NULL test comes before the call, so a failed open is reported here. */
    CHECK(rows && at2ansi_set_title(rows, "x") == AT2ANSI_OK, "rows refused a title");
    at2ansi_free(rows);
}

static void test_flags(void)
{
    enum { guard = 32, fill = 0x5a };
    /* With AT2ANSI_UTF8, clearing the screen gives "\x1b[H" besides "\x1b[2J". With AT2ANSI_VGA,
       colours are written as red, green and blue: in "@9F@" the 9 is 8 + 1, giving 5 and the
       background 0;0;170, and the F gives 255;255;255. The last case repeats one code three times
       and expects its 32 bytes each time, so a repeated colour is not left out. All three outputs
       end in a reset. */
    static const struct {
        unsigned flags;
        struct example example;
    } cases[] = {
        {AT2ANSI_UTF8, EXAMPLE("utf8", "\xc9\xcd@1F@\xdb@CLS@", "\xe2\x95\x94\xe2\x95\x90\x1b[0;1;44m\xe2\x96\x88\x1b[2J\x1b[H\x1b[0m")},
        {AT2ANSI_VGA, EXAMPLE("vga", "a@9F@b", "\x1b[0;38;2;170;170;170;48;2;0;0;0ma\x1b[0;5;38;2;255;255;255;48;2;0;0;170mb\x1b[0m")},
        {AT2ANSI_UTF8 | AT2ANSI_VGA, EXAMPLE("both", "@0F@@0F@@0F@", "\x1b[0;38;2;170;170;170;48;2;0;0;0m\x1b[0;38;2;255;255;255;48;2;0;0;0m\x1b[0;38;2;255;255;255;48;2;0;0;0m\x1b[0;38;2;255;255;255;48;2;0;0;0m\x1b[0m")},
    };
    for (size_t c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
        const struct example* example = &cases[c].example;
        at2ansi_converter* converter = at2ansi_new(cases[c].flags);
        CHECK(converter != NULL, "%s: no converter", example->name);
        if (!converter)
            return;
        struct text converted = {{0}, 0};
        /* The same converter first writes through the sink and then, readied by the finish, into
           the buffer; both must give the same bytes. */
        at2ansi_convert(converter, example->input, example->input_size, append, &converted);
        at2ansi_finish(converter, append, &converted);
        CHECK(same(&converted, example->output, example->output_size), "%s: wrong conversion", example->name);

        size_t bound = at2ansi_bound(converter, example->input_size);
        char buffer[1024];
        /* The buffer has a fixed size, so a case with a longer input or a larger bound may need it
           enlarged. */
        CHECK(bound + guard <= sizeof buffer, "%s: a bound of %zu", example->name, bound);
        memset(buffer, fill, sizeof buffer);
        size_t written = 0, finished = 0;
        int error = at2ansi_convert_into(converter, example->input, example->input_size, buffer, bound, &written);
        CHECK(error == AT2ANSI_OK, "%s: %s", example->name, at2ansi_error_message(error));
        /* Finishing gets all that converting left of the bound, the end reset included in what it
           may have to write. */
        error = at2ansi_finish_into(converter, buffer + written, bound - written, &finished);
        CHECK(error == AT2ANSI_OK, "%s: finishing: %s", example->name, at2ansi_error_message(error));
        struct text into = {{0}, 0};
        append(&into, buffer, written + finished);
        CHECK(same(&into, example->output, example->output_size), "%s: wrong conversion into a buffer",
              example->name);
        /* Runs to the end of the array, so the bytes between output and bound and all those after
           the bound are covered. */
        for (size_t i = written + finished; i < sizeof buffer; ++i)
            CHECK((unsigned char)buffer[i] == fill, "%s: byte %zu written past the output", example->name, i);
        at2ansi_free(converter);
    }
}

/* A record written from C is read back from C with the same fields, and
 * the buffer and struct checks refuse what they should. */
static void test_sauce(void)
{
    static at2ansi_sauce sauce, back; /* some 16 KiB each, off the stack */
    /* Room for a text of 4 bytes, the Ctrl-Z and the largest record. */
    static char file[4 + AT2ANSI_SAUCE_MOST_BYTES + 1];
    at2ansi_sauce_init(&sauce);
    /* The initialiser has to fill in the struct's own size, since the other calls refuse a struct
       with a different one. */
    CHECK(sauce.struct_size == sizeof sauce && strcmp(sauce.version, "00") == 0 && sauce.data_type == 1 &&
              sauce.file_type == 1,
          "at2ansi_sauce_init: size %u, version '%s', types %u/%u", (unsigned)sauce.struct_size, sauce.version,
          sauce.data_type, sauce.file_type);
    strcpy(sauce.title, "A title");
    strcpy(sauce.author, "Someone");
    strcpy(sauce.group, "A group");
    strcpy(sauce.date, "20261224");
    strcpy(sauce.font, "IBM VGA");
    sauce.file_size = 4;
    sauce.tinfo1 = 132;
    sauce.tinfo2 = 50;
    sauce.flags = 1;
    sauce.comment_lines = 2;
    strcpy(sauce.comments[0], "one");
    strcpy(sauce.comments[1], "two");

    size_t size = at2ansi_sauce_size(&sauce), written = 99;
    /* The Ctrl-Z, the 5 bytes that open the comment block, two comment lines of 64 bytes and the
       record of 128: 262 bytes in all. */
    CHECK(size == 1 + 5 + 2 * 64 + 128, "at2ansi_sauce_size: %zu", size);
    memcpy(file, "text", 4);
    /* Written right behind the text, as in a real file. One byte too few must be refused and
       `written` set from 99 to 0. */
    int error = at2ansi_sauce_write(&sauce, file + 4, size - 1, &written);
    CHECK(error == AT2ANSI_NO_ROOM && written == 0, "a buffer a byte short is taken: %s", at2ansi_error_message(error));
    error = at2ansi_sauce_write(&sauce, file + 4, size, &written);
    CHECK(error == AT2ANSI_OK && written == size, "at2ansi_sauce_write: %s, %zu bytes", at2ansi_error_message(error),
          written);
    /* The Ctrl-Z comes directly after the text and the record is the last 128 bytes. The title is
       followed by a space because fields are padded to their width, not ended by a NUL. */
    CHECK(file[4] == 26 && memcmp(file + 4 + size - 128, "SAUCE00A title ", 15) == 0, "the record's bytes");

    /* The reader checks this size, so it has to be set before the call even though everything else
       in the struct is output. */
    back.struct_size = sizeof back;
    error = at2ansi_sauce_read(file, 4 + size, &back);
    CHECK(error == AT2ANSI_OK, "at2ansi_sauce_read: %s", at2ansi_error_message(error));
    CHECK(strcmp(back.title, "A title") == 0 && strcmp(back.author, "Someone") == 0 &&
              strcmp(back.group, "A group") == 0 && strcmp(back.date, "20261224") == 0 &&
              strcmp(back.font, "IBM VGA") == 0,
          "text read back: '%s' '%s' '%s' '%s' '%s'", back.title, back.author, back.group, back.date, back.font);
    /* Only `comment_lines` was set by hand above; reading gives both counts. */
    CHECK(back.file_size == 4 && back.tinfo1 == 132 && back.tinfo2 == 50 && back.flags == 1 &&
              back.comment_count == 2 && back.comment_lines == 2 && strcmp(back.comments[1], "two") == 0,
          "numbers and comments read back");

    /* The record is still in the array, just past the 4 bytes given, so finding it would mean
       reading beyond the size. */
    error = at2ansi_sauce_read(file, 4, &back);
    CHECK(error == AT2ANSI_NO_SAUCE, "a text without a record: %s", at2ansi_error_message(error));
    /* Any size but the real one will do. Reading and writing answer with an error, while
       at2ansi_sauce_size, which returns a size, can only answer 0. */
    back.struct_size = 12;
    error = at2ansi_sauce_read(file, 4 + size, &back);
    CHECK(error == AT2ANSI_BAD_STRUCT, "a struct of another size: %s", at2ansi_error_message(error));
    sauce.struct_size = 12;
    CHECK(at2ansi_sauce_size(&sauce) == 0, "the size of a struct of another size");
    error = at2ansi_sauce_write(&sauce, file, sizeof file, &written);
    CHECK(error == AT2ANSI_BAD_STRUCT, "writing a struct of another size: %s", at2ansi_error_message(error));
}

/* An AT2ANSI_SAUCE converter ends each text with a record true of it, made
 * from the input's record where one is given, through a sink and through
 * a buffer of the bound. */
static void test_sauce_ending(void)
{
    static at2ansi_sauce input, back;
    static char buffer[64 + AT2ANSI_SAUCE_MOST_BYTES + 1024];
    at2ansi_converter* converter = NULL;
    int error = at2ansi_open(AT2ANSI_SAUCE | AT2ANSI_ICE, 0, &converter);
    CHECK(error == AT2ANSI_OK, "no SAUCE converter: %s", at2ansi_error_message(error));
    if (!converter)
        return;
    /* A fixed date, so that the record can be compared with a known one whatever the day of the
       run. */
    CHECK(at2ansi_set_date(converter, "20261225") == AT2ANSI_OK, "the date was refused");
    /* Given in UTF-8 but stored in code page 437: the three bytes of the block character become
       the single byte \xdb checked below. */
    CHECK(at2ansi_set_title(converter, "\xe2\x96\x88 Title") == AT2ANSI_OK, "the title was refused");
    CHECK(at2ansi_set_group(converter, "Group") == AT2ANSI_OK, "the group was refused");
    struct text converted = {{0}, 0};
    at2ansi_convert(converter, "@1F@one\r\ntwo", 13, append, &converted);
    error = at2ansi_finish(converter, append, &converted);
    CHECK(error == AT2ANSI_OK, "finishing: %s", at2ansi_error_message(error));
    const size_t text = 18; /* "\x1b[0;1;44m" "one\r\ntwo" */
    /* No comments were given, so the ending is just the Ctrl-Z and the 128-byte record, with no
       comment block between them. */
    CHECK(converted.size == text + 1 + 128 && converted.data[text] == 26, "a record of %zu bytes", converted.size - text);
    back.struct_size = sizeof back;
    error = at2ansi_sauce_read(converted.data, converted.size, &back);
    CHECK(error == AT2ANSI_OK, "reading the record: %s", at2ansi_error_message(error));
    /* `file_size` counts the converted text without the Ctrl-Z and the record. The rest comes from
       the converter: width 0 is recorded as 80 columns, two lines were written, and AT2ANSI_ICE
       sets flag 1. The author was never set and stays empty. */
    CHECK(back.file_size == text && back.data_type == 1 && back.file_type == 1 && back.tinfo1 == 80 &&
              back.tinfo2 == 2 && back.flags == 1 && strcmp(back.font, "IBM VGA") == 0 &&
              strcmp(back.date, "20261225") == 0 && strcmp(back.title, "\xdb Title") == 0 &&
              strcmp(back.group, "Group") == 0 && back.author[0] == '\0',
          "the record: size %u, %ux%u, flags %u, font '%s', date '%s', title '%s'", (unsigned)back.file_size,
          back.tinfo1, back.tinfo2, back.flags, back.font, back.date, back.title);

    /* The input's record, given after the text: its width and lines stay, its comments too. */
    at2ansi_sauce_init(&input);
    /* Chosen to differ from the converter's own values, so that the check below shows which side
       wins for each field. */
    strcpy(input.author, "Theirs");
    strcpy(input.date, "19960704");
    input.tinfo1 = 132;
    input.tinfo2 = 44;
    input.comment_lines = 1;
    strcpy(input.comments[0], "kept");
    /* Asked before the input's record is given, and still enough afterwards, because the bound
       already counts the largest record and not the one known so far. */
    size_t bound = at2ansi_bound(converter, 3), written = 0, finished = 0;
    CHECK(bound + 64 <= sizeof buffer, "a bound of %zu", bound);
    error = at2ansi_convert_into(converter, "abc", 3, buffer, bound, &written);
    CHECK(error == AT2ANSI_OK, "converting into a buffer: %s", at2ansi_error_message(error));
    /* Given between converting and finishing: the record is made by the finish, so one found at
       the end of the input is not too late. */
    CHECK(at2ansi_set_sauce(converter, &input) == AT2ANSI_OK, "the input's record was refused");
    error = at2ansi_finish_into(converter, buffer + written, bound - written, &finished);
    CHECK(error == AT2ANSI_OK, "finishing into a buffer: %s", at2ansi_error_message(error));
    error = at2ansi_sauce_read(buffer, written + finished, &back);
    /* The title set on the converter outlasts the first text and goes into this record. The
       author, the width, the lines and the comment are the input's, and so is the date, although
       the converter was given one of its own. `file_size` is counted anew. */
    CHECK(error == AT2ANSI_OK && back.file_size == 3 && back.tinfo1 == 132 && back.tinfo2 == 44 &&
              strcmp(back.author, "Theirs") == 0 && strcmp(back.title, "\xdb Title") == 0 &&
              strcmp(back.date, "19960704") == 0 && back.comment_lines == 1 && strcmp(back.comments[0], "kept") == 0,
          "the record made of the input's: size %u, %ux%u, author '%s'", (unsigned)back.file_size, back.tinfo1,
          back.tinfo2, back.author);

    /* A sink that stops at the record leaves the converter as it was: finishing again writes it all. */
    struct stopping_sink stopper = {{{0}, 0}, 5};
    /* The text goes straight into `taken` and uses none of the 5 bytes of room. The ending of 129
       bytes is then more than the sink can take, so it is the finish that stops. */
    at2ansi_convert(converter, "abcde", 5, append, &stopper.taken);
    error = at2ansi_finish(converter, take_until_full, &stopper);
    CHECK(error == AT2ANSI_SINK_STOPPED, "a sink that stopped at the record: %s", at2ansi_error_message(error));
    struct text again = {{0}, 0};
    error = at2ansi_finish(converter, append, &again);
    /* 129 bytes mean no comment block: the input's record served only the text it was given for.
       Had it been kept, its one comment would add 5 + 64 bytes. */
    CHECK(error == AT2ANSI_OK && again.size == 1 + 128 && again.data[0] == 26, "finishing again: %s, %zu bytes",
          at2ansi_error_message(error), again.size);
    /* The count of the text's bytes has to survive the stopped finish, or the second record would
       say 0. */
    CHECK(at2ansi_sauce_read(again.data, again.size, &back) == AT2ANSI_OK && back.file_size == 5,
          "the record after a stop counts %u bytes", (unsigned)back.file_size);

    /* The record may be the largest there is: the bound has room for it. */
    at2ansi_converter* plain = at2ansi_new(AT2ANSI_ICE);
    /* `plain` has the same flags but for AT2ANSI_SAUCE, so the two bounds for 3 bytes differ by
       the ending alone: the Ctrl-Z and the largest record. */
    CHECK(bound == at2ansi_bound(plain, 3) + 1 + AT2ANSI_SAUCE_MOST_BYTES, "the bound counts %zu for the record",
          bound - at2ansi_bound(plain, 3));
    at2ansi_free(plain);
    at2ansi_free(converter);
}

/* What no DOS file or record field can hold is refused, leaving the
 * converter as it was. */
static void test_sauce_refusals(void)
{
    static const unsigned no_dos_file[] = {AT2ANSI_UTF8, AT2ANSI_VGA, AT2ANSI_HTML};
    for (size_t i = 0; i < sizeof no_dos_file / sizeof no_dos_file[0]; ++i) {
        /* Points at something on purpose, so that NULL after the refused call proves that
           at2ansi_open stored it. The pointer is only compared, never used as a converter. */
        at2ansi_converter* converter = (at2ansi_converter*)&failures;
        int error = at2ansi_open(AT2ANSI_SAUCE | no_dos_file[i], 0, &converter);
        CHECK(error == AT2ANSI_BAD_ARGUMENT && converter == NULL, "flags %u with AT2ANSI_SAUCE: %s", no_dos_file[i],
              at2ansi_error_message(error));
        CHECK(at2ansi_new(AT2ANSI_SAUCE | no_dos_file[i]) == NULL, "at2ansi_new took flags %u", no_dos_file[i]);
    }

    at2ansi_converter* converter = at2ansi_new(AT2ANSI_SAUCE);
    CHECK(converter != NULL, "no SAUCE converter");
    if (!converter)
        return;
    /* The limits are met from both sides: a title of 36 characters is one over its field, an
       author of 21 one over, and an author of 20 just fits. The accepted author comes last and
       must be the only value left in the record checked below. */
    static const struct {
        int (*set)(at2ansi_converter*, const char*);
        const char* value;
        int error;
    } fields[] = {
        {at2ansi_set_title, "123456789012345678901234567890123456", AT2ANSI_TOO_LONG},
        {at2ansi_set_author, "123456789012345678901", AT2ANSI_TOO_LONG},
        {at2ansi_set_group, "\xe2\x82\xac", AT2ANSI_NOT_CP437},
        {at2ansi_set_author, "tab\there", AT2ANSI_NOT_CP437},
        {at2ansi_set_group, NULL, AT2ANSI_NULL_ARGUMENT},
        {at2ansi_set_date, "2026-12-25", AT2ANSI_BAD_ARGUMENT},
        {at2ansi_set_date, "2026122", AT2ANSI_BAD_ARGUMENT},
        {at2ansi_set_author, "12345678901234567890", AT2ANSI_OK},
    };
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i) {
        int error = fields[i].set(converter, fields[i].value);
        CHECK(error == fields[i].error, "field %zu: %s", i, at2ansi_error_message(error));
    }
    /* Only a telling part of each message is looked for, so the wording around it may change. */
    CHECK(strstr(at2ansi_error_message(AT2ANSI_TOO_LONG), "SAUCE") != NULL, "the message of AT2ANSI_TOO_LONG");
    CHECK(strstr(at2ansi_error_message(AT2ANSI_NOT_CP437), "code page 437") != NULL, "the message of AT2ANSI_NOT_CP437");
    static at2ansi_sauce other;
    /* The rest of the static struct is zero, and the size alone has to be enough to refuse it. */
    other.struct_size = 12;
    CHECK(at2ansi_set_sauce(converter, &other) == AT2ANSI_BAD_STRUCT, "a record of another size was taken");
    CHECK(at2ansi_set_sauce(converter, NULL) == AT2ANSI_NULL_ARGUMENT, "a NULL record was taken");

    static at2ansi_sauce back;
    struct text converted = {{0}, 0};
    /* Finishing without any text still writes a record, which is the way to see what the converter
       has kept. */
    at2ansi_finish(converter, append, &converted);
    back.struct_size = sizeof back;
    CHECK(at2ansi_sauce_read(converted.data, converted.size, &back) == AT2ANSI_OK &&
              strcmp(back.author, "12345678901234567890") == 0 && back.title[0] == '\0' && back.group[0] == '\0',
          "the fields after the refusals: '%s' '%s' '%s'", back.title, back.author, back.group);
    at2ansi_free(converter);

    /* Without the flag the record's setters change nothing. */
    converter = at2ansi_new(AT2ANSI_DEFAULT);
    /* The values that were refused above, the euro sign and a bad date, are accepted here: without
       records the setters do not even check them. `back` is the record just read, so its size is
       right. */
    CHECK(at2ansi_set_author(converter, "\xe2\x82\xac") == AT2ANSI_OK && at2ansi_set_date(converter, "x") == AT2ANSI_OK &&
              at2ansi_set_sauce(converter, &back) == AT2ANSI_OK,
          "a converter without records refused a field");
    struct text none = {{0}, 0};
    at2ansi_convert(converter, "x", 1, append, &none);
    at2ansi_finish(converter, append, &none);
    /* No Ctrl-Z and no record may follow the text. */
    CHECK(same(&none, "x", 1), "a converter without records wrote %zu bytes", none.size);
    at2ansi_free(converter);
}

/* --info's JSON, into a buffer of the size asked for. */
static void test_sauce_json(void)
{
    static at2ansi_sauce sauce;
    char json[2048];
    size_t written = 99;
    /* NULL means that there is no record, not a missing argument. The size counts the closing NUL:
       "{}\n" and the NUL make 4, while `written` leaves it out and is 3. */
    CHECK(at2ansi_sauce_json_size(NULL) == 4, "the size of no record's JSON: %zu", at2ansi_sauce_json_size(NULL));
    int error = at2ansi_sauce_json(NULL, json, 4, &written);
    CHECK(error == AT2ANSI_OK && written == 3 && strcmp(json, "{}\n") == 0, "no record's JSON: %s",
          at2ansi_error_message(error));

    at2ansi_sauce_init(&sauce);
    /* One byte of code page 437 and two quotation marks, so that both the change to UTF-8 and the
       escaping are needed. */
    strcpy(sauce.title, "\xb0 \"A\"");
    sauce.flags = 1;
    sauce.comment_lines = 1;
    strcpy(sauce.comments[0], "one");
    size_t size = at2ansi_sauce_json_size(&sauce);
    CHECK(size > 4 && size <= sizeof json, "a JSON size of %zu", size);
    /* Too small by the closing NUL alone, which is still refused. */
    error = at2ansi_sauce_json(&sauce, json, size - 1, &written);
    CHECK(error == AT2ANSI_NO_ROOM && written == 0, "a buffer a byte short: %s", at2ansi_error_message(error));
    error = at2ansi_sauce_json(&sauce, json, size, &written);
    CHECK(error == AT2ANSI_OK && written == size - 1 && json[written] == '\0', "the JSON: %s, %zu bytes",
          at2ansi_error_message(error), written);
    /* \xb0 becomes three UTF-8 bytes, each quotation mark gets a backslash, and flag 1 is shown as
       a boolean. The comments are the last member, so their part is matched through to the end of
       the JSON. */
    CHECK(strstr(json, "\"title\": \"\xe2\x96\x91 \\\"A\\\"\",\n") && strstr(json, "\"ice_colours\": true,\n") &&
              strstr(json, "\"comments\": [\n    \"one\"\n  ]\n}\n"),
          "the JSON: %s", json);
    sauce.struct_size = 12;
    CHECK(at2ansi_sauce_json_size(&sauce) == 0, "the JSON size of a struct of another size");
    error = at2ansi_sauce_json(&sauce, json, sizeof json, &written);
    CHECK(error == AT2ANSI_BAD_STRUCT, "the JSON of a struct of another size: %s", at2ansi_error_message(error));
    /* The struct still has the wrong size here, so the missing `written` must be noticed before
       the struct is judged. */
    CHECK(at2ansi_sauce_json(&sauce, json, sizeof json, NULL) == AT2ANSI_NULL_ARGUMENT, "a NULL `written`");
}

/* A Ctrl-Z ends the text, but inside a code; the converter says so, so that
 * a reader of a live feed may stop reading there. */
static void test_ended(void)
{
    /* In the third case the Ctrl-Z stands where a code's third character would, so it is text and
       ends nothing, even once the next piece has come. In the fourth the code is complete before
       the Ctrl-Z, which then counts. The answers are compared as exactly 0 or 1, not as merely
       true. */
    static const struct {
        const char* first;
        const char* second;
        int ended_after_first, ended_after_second;
    } cases[] = {
        {"text", "more", 0, 0},
        {"done\x1a", "ignored", 1, 1},
        {"@1\x1a", "@after", 0, 0},
        {"@1", "F@\x1a", 0, 1},
    };
    size_t c;
    CHECK(at2ansi_ended(NULL) == 0, "a NULL converter has ended");
    for (c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
        at2ansi_converter* converter = at2ansi_new(AT2ANSI_DEFAULT);
        struct text converted = {{0}, 0};
        CHECK(converter != NULL, "no converter");
        if (!converter)
            return;
        at2ansi_convert(converter, cases[c].first, strlen(cases[c].first), append, &converted);
        CHECK(at2ansi_ended(converter) == cases[c].ended_after_first, "%s: ended after the first piece", cases[c].first);
        at2ansi_convert(converter, cases[c].second, strlen(cases[c].second), append, &converted);
        CHECK(at2ansi_ended(converter) == cases[c].ended_after_second, "%s: ended after the second", cases[c].first);
        at2ansi_finish(converter, append, &converted);
        /* Finishing clears the state, so a reader has to ask before it finishes, not after. */
        CHECK(at2ansi_ended(converter) == 0, "%s: ended after finishing", cases[c].first);
        at2ansi_free(converter);
    }
}

/* The width of a record's screen, and the day of a new record. */
static void test_sauce_columns_and_today(void)
{
    static at2ansi_sauce sauce;
    /* Eight digits and the closing NUL. */
    char day[9];
    at2ansi_sauce_init(&sauce);
    /* The initialiser leaves the width at 0, which a record may do when it names no width. */
    CHECK(at2ansi_sauce_columns(&sauce) == 80, "an ANSi record of width 0 is not 80 columns");
    sauce.tinfo1 = 2000;
    /* The record's own width is given even when it is above the 1000 columns a converter takes, so
       a caller passing it to at2ansi_open has to expect AT2ANSI_BAD_WIDTH. */
    CHECK(at2ansi_sauce_columns(&sauce) == 2000, "a wide record's columns are not its own");
    sauce.file_type = 3;
    /* `tinfo1` is still 2000 here, so the answer depends on the type of file before the number. */
    CHECK(at2ansi_sauce_columns(&sauce) == 0, "a RIPScript has columns");
    sauce.struct_size = 1;
    CHECK(at2ansi_sauce_columns(&sauce) == 0 && at2ansi_sauce_columns(NULL) == 0, "an unknown record has columns");
    CHECK(at2ansi_sauce_today(NULL) == AT2ANSI_NULL_ARGUMENT, "a NULL day is taken");
    /* strlen alone would accept any 8 characters; strspn makes sure that all of them are digits. */
    CHECK(at2ansi_sauce_today(day) == AT2ANSI_OK && strlen(day) == 8 && strspn(day, "0123456789") == 8,
          "today is not CCYYMMDD: %s", day);
}

int main(void)
{
    /* These tests open converters of their own, since they need other flags or must see a fresh
       one. */
    test_ended();
    test_sauce_columns_and_today();
    test_sauce();
    test_sauce_ending();
    test_sauce_refusals();
    test_sauce_json();
    test_flags();
    test_new_and_messages();
    test_widest_screen();
    test_null_arguments();
    test_page_title();
    /* One converter serves the five tests below. Each finishes its last text, which leaves the
       converter ready for the next; a test that did not would spoil those after it. */
    at2ansi_converter* converter = at2ansi_new(AT2ANSI_DEFAULT);
    CHECK(converter != NULL, "no converter");
    if (!converter)
        return 1;
    test_whole_and_cut_texts(converter);
    test_buffer_form(converter);
    test_bound_covers_held_codes(converter);
    test_stopping_sink(converter);
    test_reuse_after_finish(converter);
    at2ansi_free(converter);
    if (failures)
        fprintf(stderr, "c_api_test: %d checks failed\n", failures);
    /* Reduced to 0 or 1 because many systems keep only the low 8 bits of an exit status, where 256
       failures would read as success. */
    return failures != 0;
}
