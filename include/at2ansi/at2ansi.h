/* at2ansi for C and for any language that can call C: turns at-sign colour
 * and clear-screen codes into ANSI (ECMA-48) text. Every other byte passes
 * through unchanged; a Ctrl-Z ends the input.
 *
 *   at2ansi_converter* converter = at2ansi_new(0);
 *   at2ansi_convert(converter, "@1", 2, write_out, file);
 *   at2ansi_convert(converter, "F@Welcome", 9, write_out, file);
 *   at2ansi_finish(converter, write_out, file);
 *   at2ansi_free(converter);
 *
 * A text that comes in pieces of any size converts to the same bytes as the
 * whole text. A NULL converter, sink or `written`, or a NULL piece or buffer
 * with a size above 0, is refused with AT2ANSI_NULL_ARGUMENT; a NULL piece
 * of size 0 is an empty piece. One converter serves one text at a time; after finishing it
 * is ready for the next. Converters share nothing, so different threads may
 * use different converters at once.
 */
#ifndef AT2ANSI_H
#define AT2ANSI_H

#include <at2ansi/config.h>

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What the functions return: 0 for success, or one of these. */
#define AT2ANSI_OK 0
#define AT2ANSI_NO_MEMORY 1    /* memory ran out */
#define AT2ANSI_NO_ROOM 2      /* the buffer is smaller than at2ansi_bound says, or than the text needs */
#define AT2ANSI_SINK_STOPPED 3 /* the sink returned non-zero */
#define AT2ANSI_NULL_ARGUMENT 4 /* a converter, sink, buffer or `written` that must be given is NULL */
#define AT2ANSI_BAD_ARGUMENT 5  /* a flag that this version does not know, flags that do not go together, or a date that is not CCYYMMDD */
#define AT2ANSI_NO_SAUCE 6      /* the bytes end with no SAUCE record */
#define AT2ANSI_BAD_STRUCT 7    /* a struct's struct_size is not one this library knows */
#define AT2ANSI_TOO_LONG 8      /* a SAUCE title, author or group longer than its field */
#define AT2ANSI_NOT_CP437 9     /* a SAUCE text with a character that code page 437 lacks */
#define AT2ANSI_BAD_WIDTH 10    /* a width above AT2ANSI_WIDEST_SCREEN */

/* Flags for at2ansi_new, to be or-ed together; 0 asks for the text that ANSI
 * terminals, viewers and art tools read. */
#define AT2ANSI_DEFAULT 0u
/* For UTF-8 software: bytes above 127 as their code page 437 characters in
 * UTF-8, the cursor home after a clear, a reset after a text that set a colour. */
#define AT2ANSI_UTF8 1u
/* The PC's own colours in 24-bit colour, starting in light grey on black and
 * ending with a reset. */
#define AT2ANSI_VGA 2u
/* The text laid out on the PC's screen, 25 rows in view, and written as a
 * complete, self-contained web page in UTF-8 (80 columns unless a width is
 * given to at2ansi_open). */
#define AT2ANSI_HTML 4u
/* With AT2ANSI_VGA, AT2ANSI_HTML or a width: blinking text shown on the
 * bright form of its background instead of blinking. */
#define AT2ANSI_ICE 8u
/* Each text ended with a Ctrl-Z and a SAUCE record (the command's --sauce):
 * the input's own given to at2ansi_set_sauce, comments and all, or a new one
 * dated today (UTC, or SOURCE_DATE_EPOCH's day) or as at2ansi_set_date says,
 * made true of the text written: an ANSi character file, file_size the size
 * of the converted text, tinfo1 the width (at2ansi_open's, the input
 * record's, or 80), tinfo2 the rows the text fills at that width, the iCE
 * flag set by the record or by AT2ANSI_ICE, and the font "IBM VGA" where it
 * names none; with the title, author and group given to at2ansi_set_title,
 * at2ansi_set_author and at2ansi_set_group. Not with AT2ANSI_UTF8,
 * AT2ANSI_VGA or AT2ANSI_HTML, whose output is no DOS file (but with
 * AT2ANSI_REVERSE, whose at-sign text is one whatever its input): at2ansi_open
 * refuses those with AT2ANSI_BAD_ARGUMENT. */
#define AT2ANSI_SAUCE 16u
/* The other way (the command's --reverse): the input is ANSI text, its
 * at-signs characters, played on the PC's screen (80 columns unless a width
 * is given to at2ansi_open) and written back as at-sign text that shows the
 * same screen when converted with no flag. With AT2ANSI_SAUCE the record
 * says it is an ASCII file. */
#define AT2ANSI_REVERSE 32u
/* The text laid out as AT2ANSI_HTML lays it out, and written as an SVG
 * image instead of a page: each cell 8 by 16 units, the backgrounds as
 * rectangles, the text as real text in the VGA colours, titled as a page
 * is. Not with AT2ANSI_HTML (at2ansi_open refuses both with
 * AT2ANSI_BAD_ARGUMENT), nor with AT2ANSI_SAUCE. The image's start tag holds
 * its height, so its rows are held in the converter until at2ansi_finish,
 * which writes the image whole: at2ansi_bound(converter, 0) counts them. */
#define AT2ANSI_SVG 64u
/* With AT2ANSI_HTML, AT2ANSI_SVG or a width: the text laid out as they lay
 * it out and nothing written, not a row formatted, for at2ansi_rows_written
 * alone: the cheap way to learn an image's rows for at2ansi_set_image_rows
 * before converting it. Not with AT2ANSI_REVERSE or AT2ANSI_SAUCE. */
#define AT2ANSI_ROWS_ONLY 128u

typedef struct at2ansi_converter at2ansi_converter;

/* Takes the converted text in stretches of any size. Returns 0 to go on; any
 * other value stops the call, which then returns AT2ANSI_SINK_STOPPED and
 * leaves the converter as it was before the call (what the sink had already
 * taken stays taken). */
typedef int (*at2ansi_sink)(void* context, const char* data, size_t size);

/* The library's version, such as "2.2.0"; the header's is
 * AT2ANSI_VERSION_STRING. */
AT2ANSI_API const char* at2ansi_version(void);

/* A line that says what an error code means, such as "out of memory". */
AT2ANSI_API const char* at2ansi_error_message(int error);

/* A new converter, or NULL when memory ran out or `flags` asks for a form
 * that this version does not know, or for forms that do not go together
 * (AT2ANSI_SAUCE with a form that is no DOS file, AT2ANSI_HTML with
 * AT2ANSI_SVG, AT2ANSI_ROWS_ONLY with no screen to count). */
AT2ANSI_API at2ansi_converter* at2ansi_new(unsigned flags);

/* Makes a new converter into `*converter`, which stays NULL on an error. A
 * `width` of 1 to AT2ANSI_WIDEST_SCREEN (1000) lays the text out on a screen
 * that wide and writes it row by row for terminals (with AT2ANSI_VGA every
 * row full width in its own colours, blank rows too), or as the page of
 * AT2ANSI_HTML or the image of AT2ANSI_SVG; 0 lays nothing out but for
 * those two, which take 80. Returns AT2ANSI_BAD_WIDTH for a wider screen,
 * whose message names the range, and AT2ANSI_BAD_ARGUMENT for a flag that
 * this version does not know, for AT2ANSI_HTML with AT2ANSI_SVG and for
 * AT2ANSI_SAUCE with AT2ANSI_UTF8, AT2ANSI_VGA, AT2ANSI_HTML or AT2ANSI_SVG,
 * and for AT2ANSI_ROWS_ONLY where it has no screen to count. */
AT2ANSI_API int at2ansi_open(unsigned flags, unsigned width, at2ansi_converter** converter);

/* Titles the pages of an AT2ANSI_HTML converter, or the images of an
 * AT2ANSI_SVG one, "screen" until then, from the next text on: call it
 * before a text's first piece and before at2ansi_bound, which counts the
 * title. `title` is UTF-8, of any length;
 * markup in it is shown as text, and control characters, non-characters and
 * bytes that are not UTF-8 as U+FFFD. A blank title (empty, or white space
 * alone) stands for "screen". An AT2ANSI_SAUCE converter takes it as its
 * records' title, as at2ansi_set_author takes an author. Other converters
 * make no page, and take it without effect. */
AT2ANSI_API int at2ansi_set_title(at2ansi_converter* converter, const char* title);

/* The author and the group of an AT2ANSI_SAUCE converter's records, which
 * replace the input record's, from the text being converted on; without the
 * flag they are taken without effect. Given in UTF-8, each is stored in
 * code page 437: a value longer than its field (35 characters for the
 * title, 20 for the author and the group) is refused with AT2ANSI_TOO_LONG,
 * one with a character that code page 437 lacks, or a control character,
 * with AT2ANSI_NOT_CP437, leaving the field as it was. */
AT2ANSI_API int at2ansi_set_author(at2ansi_converter* converter, const char* author);
AT2ANSI_API int at2ansi_set_group(at2ansi_converter* converter, const char* group);

/* The day of the new records of an AT2ANSI_SAUCE converter, "CCYYMMDD",
 * instead of today; anything but eight digits is refused with
 * AT2ANSI_BAD_ARGUMENT. */
AT2ANSI_API int at2ansi_set_date(at2ansi_converter* converter, const char* date);

/* Frees the converter; NULL is allowed. */
AT2ANSI_API void at2ansi_free(at2ansi_converter* converter);

/* Converts the next `size` bytes of the text and hands the result to `sink`
 * with `context`. */
AT2ANSI_API int at2ansi_convert(at2ansi_converter* converter, const char* piece, size_t size,
                                at2ansi_sink sink, void* context);

/* Ends the text: hands on what was held back at the end of the last piece,
 * as it is. The converter is then ready for a new text; should the sink
 * stop, it is left as it was before the call. */
AT2ANSI_API int at2ansi_finish(at2ansi_converter* converter, at2ansi_sink sink, void* context);

/* 1 when a Ctrl-Z has ended the text being converted, whose pieces that
 * follow are ignored until it is finished, so that a reader of a live feed
 * may stop reading there; 0 before, and for a NULL converter. */
AT2ANSI_API int at2ansi_ended(const at2ansi_converter* converter);

/* The rows that the laid-out screen has written since the converter was
 * made, in every text; 0 where nothing is laid out, and for a NULL
 * converter. */
AT2ANSI_API uint64_t at2ansi_rows_written(const at2ansi_converter* converter);

/* With AT2ANSI_SVG: the rows of each text's image, where the caller knows
 * them before its first piece (a text laid out once before gives them, as
 * AT2ANSI_ROWS_ONLY lays it out at little cost, see at2ansi_rows_written), so that the image is written as it comes and no
 * row is held; 0, as at first, to hold them. Rows past the count lie
 * outside the image. AT2ANSI_NULL_ARGUMENT for a NULL converter;
 * AT2ANSI_BAD_ARGUMENT without AT2ANSI_SVG, or once a piece has been
 * converted. */
AT2ANSI_API int at2ansi_set_image_rows(at2ansi_converter* converter, uint64_t rows);

/* The most bytes that converting `size` more bytes and then finishing can
 * write: by default 14 bytes for every four characters, counting up to four
 * held back from the last piece, and 14 for finishing, which converts what
 * was held back; more under the flags, whose sequences are longer and which
 * add a start and an end. A laid-out screen counts the rows a piece can end
 * and their cells, the blank rows that have scrolled away and are held back
 * until a row that holds anything follows them, and for a page the page's
 * start, until it is written, with its title, and its end: give the title
 * before asking. With `size` 0 it is what finishing alone can write. Of a
 * buffer of this size, what converting leaves has room to finish. The
 * result is SIZE_MAX when it does not fit in a size_t, and 0 for a NULL
 * converter. */
AT2ANSI_API size_t at2ansi_bound(const at2ansi_converter* converter, size_t size);

/* The same as at2ansi_convert and at2ansi_finish, writing into `buffer` and
 * setting `*written` to the number of bytes written. A `capacity` below
 * at2ansi_bound(converter, size), or for finishing below
 * at2ansi_bound(converter, 0), is refused with AT2ANSI_NO_ROOM before
 * anything is converted. Nothing is ever written past `capacity`: should the
 * text need more after all, the call returns AT2ANSI_NO_ROOM too. On any
 * error `*written` is 0 and the converter is left as it was. */
AT2ANSI_API int at2ansi_convert_into(at2ansi_converter* converter, const char* piece, size_t size,
                                     char* buffer, size_t capacity, size_t* written);
AT2ANSI_API int at2ansi_finish_into(at2ansi_converter* converter, char* buffer, size_t capacity,
                                    size_t* written);

/* SAUCE, the record that art files carry at their very end: after the
 * Ctrl-Z that ends the text, an optional comment block ("COMNT" and lines of
 * 64 bytes), then 128 bytes that start with "SAUCE00".
 *
 * The struct's layout is part of the interface and only ever grows at its
 * end: text fields are fixed arrays of code page 437 bytes ending with a NUL
 * (without their padding when read, padded when written), and struct_size,
 * which at2ansi_sauce_init sets, tells the library which layout the caller
 * was built with. It is the layout of at2ansi::Sauce in C++. With room for
 * every comment line it takes some 16 KiB: static or heap storage suits it
 * better than a small stack. */
typedef struct at2ansi_sauce {
    uint32_t struct_size;  /* sizeof(at2ansi_sauce) */
    char version[3];       /* "00" */
    char title[36];
    char author[21];
    char group[21];
    char date[9];          /* CCYYMMDD */
    uint32_t file_size;    /* of the text before the Ctrl-Z */
    uint8_t data_type;     /* 1: character */
    uint8_t file_type;     /* for characters: 0 ASCII, 1 ANSi, 2 ANSiMation */
    uint16_t tinfo1;       /* for those: the width in characters, 0 meaning 80 */
    uint16_t tinfo2;       /* and the number of lines */
    uint16_t tinfo3;
    uint16_t tinfo4;
    uint8_t comment_count; /* as the record says, whether or not its block was found */
    uint8_t flags;         /* bit 0 iCE colours, bits 1-2 letter spacing, 3-4 aspect ratio */
    char font[23];         /* TInfoS, such as "IBM VGA" */
    uint8_t comment_lines; /* lines held in comments: those read, or those to write */
    char comments[255][65];
} at2ansi_sauce;

/* The most bytes of a file's end that at2ansi_sauce_read looks at: the
 * record and the largest comment block. */
#define AT2ANSI_SAUCE_MOST_BYTES (128 + 5 + 64 * 255)

/* Empties the record and sets struct_size, version "00", data type
 * character and file type ANSi. */
AT2ANSI_API void at2ansi_sauce_init(at2ansi_sauce* sauce);

/* Finds the record in the last `size` bytes of a file (the whole file will
 * do, or at least its last AT2ANSI_SAUCE_MOST_BYTES): AT2ANSI_OK when its
 * last 128 bytes start with "SAUCE", whatever the version, else
 * AT2ANSI_NO_SAUCE. The comment lines are read when the block that the
 * comment count points to starts with "COMNT". `sauce->struct_size` must be
 * set (AT2ANSI_BAD_STRUCT otherwise); the rest is filled in. NULL for
 * `sauce`, or for `data` with a size, is AT2ANSI_NULL_ARGUMENT. */
AT2ANSI_API int at2ansi_sauce_read(const char* data, size_t size, at2ansi_sauce* sauce);

/* What at2ansi_sauce_write writes: a Ctrl-Z, the comment block when there
 * are comment lines (5 + 64 bytes a line), and the record, 128 bytes; 0
 * for NULL or when struct_size is not known. */
AT2ANSI_API size_t at2ansi_sauce_size(const at2ansi_sauce* sauce);

/* Writes the Ctrl-Z, the comment block and the record (version "00", text
 * fields padded with spaces, the font with NULs, the comment count taken
 * from comment_lines) into `buffer` and sets `*written`. A `capacity` below
 * at2ansi_sauce_size is refused with AT2ANSI_NO_ROOM, NULL for `sauce`,
 * `written` or `buffer` (with a capacity) with AT2ANSI_NULL_ARGUMENT. */
AT2ANSI_API int at2ansi_sauce_write(const at2ansi_sauce* sauce, char* buffer, size_t capacity, size_t* written);

/* The input's record for an AT2ANSI_SAUCE converter, from which the record
 * written after the text being converted is made (it is copied; the next
 * text has none until given one). It may come at any time before finishing,
 * as a pipe's comes only at its end; given before the text's first piece,
 * its width is the one the rows are counted at. It shapes the record
 * alone: its iCE flag, for one, does not set AT2ANSI_ICE. Without the flag
 * it is taken without effect. A NULL `sauce` is AT2ANSI_NULL_ARGUMENT, an unknown
 * struct_size AT2ANSI_BAD_STRUCT. */
AT2ANSI_API int at2ansi_set_sauce(at2ansi_converter* converter, const at2ansi_sauce* sauce);

/* Shapes the screen of a converter that lays its text out (AT2ANSI_HTML or
 * a width) as `sauce`, the input's record, describes it, as a viewer shows
 * an art file (the command's --html and -w): for a character screen (ASCII,
 * ANSi or ANSiMation), its width where at2ansi_open was given none (see
 * at2ansi_sauce_columns), its iCE flag as AT2ANSI_ICE, and a page's font in
 * the data-font attribute of the screen. The page is titled with the title
 * given to at2ansi_set_title, or else the record's, and where that is blank
 * with `untitled`, in UTF-8, such as the input's file name (NULL for
 * "screen"); the record's author and group go into <meta name="author"> as
 * "author (group)". Call it after at2ansi_set_title and before the text's
 * first piece and at2ansi_bound; once a piece of the text has been
 * converted it is refused with AT2ANSI_BAD_ARGUMENT until the text is
 * finished. A converter that lays nothing out takes it without effect. A
 * NULL `sauce` is AT2ANSI_NULL_ARGUMENT, an unknown struct_size
 * AT2ANSI_BAD_STRUCT. */
AT2ANSI_API int at2ansi_shape_screen(at2ansi_converter* converter, const at2ansi_sauce* sauce, const char* untitled);

/* The width in columns of the screen that a record describes: for a
 * character screen (data type character, file type ASCII, ANSi or
 * ANSiMation) its tinfo1, 80 where that is 0; 0 for other kinds, which
 * describe no such screen, for NULL and for an unknown struct_size. A
 * screen is laid out at most AT2ANSI_WIDEST_SCREEN wide: a wider one is
 * taken as that. */
AT2ANSI_API unsigned at2ansi_sauce_columns(const at2ansi_sauce* sauce);

/* Writes the day that a new record is dated when at2ansi_set_date gives
 * none, "CCYYMMDD" and a NUL, into `day`, which has room for 9 bytes:
 * today in UTC, or the day of SOURCE_DATE_EPOCH where that is set. A
 * program that converts where the clock is out of its reach, in a sandbox,
 * takes it before and gives it to at2ansi_set_date. A NULL `day` is
 * AT2ANSI_NULL_ARGUMENT. */
AT2ANSI_API int at2ansi_sauce_today(char* day);

/* The record as the command's --info shows it: one JSON object of every
 * field, the flags decoded and the comments as an array, its text as UTF-8
 * with control characters escaped, ending with a line break; for a NULL
 * `sauce`, no record, "{}" and a line break. at2ansi_sauce_json_size says
 * how many bytes at2ansi_sauce_json needs, the NUL after the text counted
 * (0 when struct_size is not known); at2ansi_sauce_json writes the text and
 * the NUL into `buffer` and sets `*written` to the text's length, without
 * the NUL. A `capacity` below the size is refused with AT2ANSI_NO_ROOM. */
AT2ANSI_API size_t at2ansi_sauce_json_size(const at2ansi_sauce* sauce);
AT2ANSI_API int at2ansi_sauce_json(const at2ansi_sauce* sauce, char* buffer, size_t capacity, size_t* written);

#ifdef __cplusplus
}
#endif

#endif
