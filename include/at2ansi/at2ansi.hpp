// at2ansi: turns at-sign colour and clear-screen codes into ANSI (ECMA-48)
// text. Every other byte passes through unchanged; a Ctrl-Z ends the input.
//
//   std::string screen = at2ansi::Convert("@1F@Welcome@07@");
//
// A text that arrives in pieces converts to the same bytes:
//
//   at2ansi::Converter converter;
//   std::string converted;
//   converter.ConvertPiece("@1", converted);
//   converter.ConvertPiece("F@Welcome", converted);
//   converter.Finish(converted);
//
// or, into any sink that takes a std::string_view:
//
//   converter.ConvertPiece(piece, [&](std::string_view text) { socket.Send(text); });
//
// Nothing here throws but std::bad_alloc, when a std::string cannot grow,
// std::invalid_argument, when Convert or a Converter is asked for a screen
// wider than WidestScreen or for a SAUCE record that cannot be written (see
// AppendSauce), and whatever a caller's sink throws, which passes through
// unchanged.
#pragma once

#include <at2ansi/config.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace at2ansi {

struct Sauce;

inline constexpr int VersionMajor = AT2ANSI_VERSION_MAJOR;
inline constexpr int VersionMinor = AT2ANSI_VERSION_MINOR;
inline constexpr int VersionPatch = AT2ANSI_VERSION_PATCH;
inline constexpr std::string_view Version = AT2ANSI_VERSION_STRING;

// The widest screen a text is laid out on, in columns.
inline constexpr int WidestScreen = AT2ANSI_WIDEST_SCREEN;

// How the converted text is written. By default it is what ANSI terminals,
// viewers and art tools read: the text's bytes as they are, its codes as the
// terminal's own colours. New fields are only ever added at the end, and the
// library is told the size of the Options that a program was built with, so
// that a program built against an older header keeps working.
struct Options {
    // For UTF-8 terminals and software: every byte above 127 of the text is
    // written as the UTF-8 form of its code page 437 character; a clear also
    // puts the cursor home; a text that set a colour ends with a reset.
    bool Utf8 = false;
    // The PC's own colours on any terminal theme: each colour code names both
    // colours in 24-bit colour from the VGA palette, the text starts in light
    // grey on black, and it ends with a reset.
    bool Vga = false;
    // The text laid out on the PC's screen (25 rows in view, as a PC kept
    // them) and written as a complete, self-contained web page in UTF-8,
    // Width columns wide, 80 when Width is 0.
    bool Html = false;
    // With Vga, Html or Width: blinking text is shown on the bright form of
    // its background instead of blinking.
    bool Ice = false;
    // Non-zero: the text laid out on a screen this many columns wide, 1 to
    // WidestScreen (a wider one is refused), and written for terminals row
    // by row, each row with its colours and ended by a reset and a line
    // break. Utf8 and Vga say how the characters and the colours are
    // written; with Vga every row is written full width, blank rows too, in
    // its own colours.
    unsigned Width = 0;
    // The title of a web page, in UTF-8, as a C string, which ends at its
    // first NUL; null, empty or white space alone for "screen". Control
    // characters, non-characters and bytes that are not UTF-8 show as
    // U+FFFD. With AppendSauce, the SAUCE record's title instead. Read when
    // the converter is made, as are the fields below.
    const char* Title = nullptr;
    // Ends each text with a Ctrl-Z and a SAUCE record (the command's
    // --sauce): the input's own, comments and all, or a new one dated Date,
    // made true of the text written: an ANSi character file, FileSize the
    // size of the converted text, TInfo1 the width (Width's, the input
    // record's, or 80), TInfo2 the rows the text fills at that width, the
    // iCE flag set by the record or by Ice, and the font "IBM VGA" where it
    // names none. Title, Author and Group, given in UTF-8, replace the
    // record's; they are stored in code page 437, and a value longer than
    // its field (35, 20 and 20 characters) or with a character that code
    // page 437 lacks throws std::invalid_argument when the converter is
    // made, as do Utf8, Vga and Html, whose output is no DOS file (but
    // with Reverse, whose at-sign text is one whatever its input).
    bool AppendSauce = false;
    const char* Author = nullptr;
    const char* Group = nullptr;
    // The day of a new record, "CCYYMMDD"; null for today's in UTC, or the
    // day of SOURCE_DATE_EPOCH where that is set.
    const char* Date = nullptr;
    // The input's record, copied when the converter is made; null for none,
    // or for one given later to Converter::SetInputSauce. It shapes the
    // record alone: its iCE flag, for one, does not set Ice.
    const Sauce* InputSauce = nullptr;
    // With Html or Width: the screen as InputSauce describes it, as a viewer
    // shows an art file (the command's --html and -w). For a character
    // screen (ASCII, ANSi or ANSiMation), its width where Width is 0 (see
    // SauceColumns), its iCE flag as Ice, and a page's font in the data-font
    // attribute of the screen. A page is titled Title, or where that is null
    // the record's title, and where that is blank Untitled; its author and
    // group, Author and Group or else the record's, go into
    // <meta name="author"> as "author (group)". Read when the converter is
    // made; a record given later to SetInputSauce shapes no screen.
    bool SauceScreen = false;
    // The page's title where the one that SauceScreen finds is blank, such
    // as the input's file name, in UTF-8; null for "screen".
    const char* Untitled = nullptr;
    // The input is ANSI text, as today's editors save it, its at-signs
    // characters: played on a screen Width columns wide (80 when Width is
    // 0) and written back as at-sign text that the conversion with no
    // option shows as the same screen. Code page 437 rows ended by CR LF,
    // but a row that fills every column; a colour code where the colours
    // change; an at-sign that would read as a code broken by raw ANSI
    // colours, which the conversion passes through, where no plain text
    // shows it. With Utf8 the input is UTF-8, read back into code page 437;
    // Vga and Html do nothing with it.
    bool Reverse = false;
    // Told, once each as a text ends, what could not be given as asked, in
    // a line with no line break: under Reverse, the first character with no
    // code page 437 form, raw ANSI where no plain at-sign text shows the
    // screen, a Ctrl-Z glyph written as a blank. Null for none.
    void (*Warn)(void* context, const char* message) = nullptr;
    void* WarnContext = nullptr;
    // The text laid out as Html lays it out, and written as an SVG image
    // instead of a page, for places that show images but not pages: each
    // cell 8 by 16 units, the backgrounds as rectangles, the text as real
    // text in the VGA colours, blinking unless the reader asks for less
    // motion, titled as a page is; not together with Html. Its start tag
    // holds its height, the rows it will have: Convert plays the text twice,
    // counting them first, and a Converter holds the image's rows until
    // Finish, which writes it whole.
    bool Svg = false;
    // With Svg, for a Converter: the rows of each text's image, where the
    // caller knows them before its first piece (see RowsWritten), so that
    // the image is written as it comes and no row is held; 0 to hold them.
    // Rows past the count lie outside the image.
    std::uint64_t ImageRows = 0;
    // With Html, Svg or Width: the text laid out as they lay it out and
    // nothing written, not a row formatted, for RowsWritten alone: the cheap
    // way to learn an image's ImageRows before converting it. Not with
    // Reverse or AppendSauce (std::invalid_argument).
    bool RowsOnly = false;
};

// Whether the options lay the text out on the PC's screen, which Html,
// Svg, Width and Reverse do.
constexpr bool LaysOut(const Options& options)
{
    return options.Html || options.Svg || options.Width > 0 || options.Reverse;
}

namespace detail {
AT2ANSI_API std::string Convert(std::string_view text, const Options& options, std::size_t optionsSize);
} // namespace detail

// Converts a whole text in memory. Throws std::invalid_argument, saying
// what is allowed, for a Width above WidestScreen.
inline std::string Convert(std::string_view text, const Options& options = {})
{
    return detail::Convert(text, options, sizeof(Options));
}

// Converts a text that comes in pieces of any size, with the same result as
// converting it whole; one converter serves one text at a time. Its state
// lies on the heap, so that its size stays the same as options are added,
// with a block of 128 KiB that the pieces are converted in (and under Utf8
// another), so that large pieces reach the sink in large stretches; it can
// be moved, not copied.
class Converter {
public:
    // Throws std::invalid_argument, saying what is allowed, for a Width above
    // WidestScreen.
    explicit Converter(const Options& options = {}) : Converter(options, sizeof(Options)) {}
    AT2ANSI_API ~Converter();
    AT2ANSI_API Converter(Converter&& other) noexcept;
    AT2ANSI_API Converter& operator=(Converter&& other) noexcept;

    // Converts the next piece and appends the result to `converted`. The piece
    // may lie inside `converted` itself. Should appending throw, `converted`
    // and the converter are left as they were before the call.
    AT2ANSI_API void ConvertPiece(std::string_view piece, std::string& converted);

    // Ends the text: appends what was held back at the end of the last piece,
    // as it is. The converter is then ready for a new text.
    AT2ANSI_API void Finish(std::string& converted);

    // The same, handing the converted text to `sink`, any callable that takes
    // a std::string_view (a lambda, a function object, a function), in
    // stretches of any size. Should the sink throw, the converter is left as
    // it was before the call; what the sink had already taken stays taken.
    template <typename Sink>
    void ConvertPiece(std::string_view piece, Sink&& sink)
    {
        auto call = [&sink](std::string_view text) { sink(text); };
        ConvertTo(piece, SinkTo(call));
    }

    template <typename Sink>
    void Finish(Sink&& sink)
    {
        auto call = [&sink](std::string_view text) { sink(text); };
        FinishTo(SinkTo(call));
    }

    // With AppendSauce: the input's record, from which the one written at
    // the end of this text is made. It may come at any time before Finish,
    // as a pipe's comes only at its end; given before the text's first
    // piece, its width is the one the rows are counted at. Without
    // AppendSauce it changes nothing.
    AT2ANSI_API void SetInputSauce(const Sauce& record);

    // Whether a Ctrl-Z has ended the text being converted: the pieces that
    // follow are ignored until Finish, so that a reader of a live feed may
    // stop reading there.
    AT2ANSI_API bool Ended() const noexcept;

    // The rows that the laid-out screen has written since the converter was
    // made, in every text: a text laid out once before, such as with RowsOnly,
    // gives the ImageRows of its image. 0 where nothing is laid out.
    AT2ANSI_API std::uint64_t RowsWritten() const noexcept;

private:
    struct SinkRef {
        void (*Write)(void* context, const char* data, std::size_t size);
        void* Context;
    };

    template <typename Call>
    static SinkRef SinkTo(Call& call)
    {
        return {[](void* context, const char* data, std::size_t size) {
                    (*static_cast<Call*>(context))(std::string_view(data, size));
                },
                &call};
    }

    AT2ANSI_API Converter(const Options& options, std::size_t optionsSize);
    AT2ANSI_API void ConvertTo(std::string_view piece, SinkRef sink);
    AT2ANSI_API void FinishTo(SinkRef sink);

    struct State;
    State* Impl;
};

// SAUCE, the record that art files carry at their very end: after the
// Ctrl-Z that ends the text, an optional comment block ("COMNT" and lines
// of 64 bytes), then 128 bytes that start with "SAUCE00".
//
// The struct is laid out for a stable interface: text fields are fixed
// arrays of code page 437 bytes ending with a NUL, and StructSize, set by
// its initialiser, tells the library which layout the caller was built
// with, so that later versions can add fields at the end. The C header's
// at2ansi_sauce has the same layout.
struct Sauce {
    std::uint32_t StructSize = sizeof(Sauce);
    char Version[3] = "00";
    // Without their padding (spaces or NULs) when read; padded when written.
    char Title[36] = {};
    char Author[21] = {};
    char Group[21] = {};
    char Date[9] = {};             // CCYYMMDD
    std::uint32_t FileSize = 0;    // of the text before the Ctrl-Z
    std::uint8_t DataType = 1;     // 1: character
    std::uint8_t FileType = 1;     // for characters: 0 ASCII, 1 ANSi, 2 ANSiMation
    std::uint16_t TInfo1 = 0;      // for those: the width in characters, 0 meaning 80
    std::uint16_t TInfo2 = 0;      // and the number of lines
    std::uint16_t TInfo3 = 0;
    std::uint16_t TInfo4 = 0;
    std::uint8_t CommentCount = 0; // as the record says, whether or not its block was found
    std::uint8_t Flags = 0;        // bit 0 iCE colours, bits 1-2 letter spacing, 3-4 aspect ratio
    char Font[23] = {};            // TInfoS, such as "IBM VGA"
    std::uint8_t CommentLines = 0; // lines held in Comments: those read, or those to write
    char Comments[255][65] = {};   // each without its padding
};

// What ReadSauce needs at most of a file's end: the record and the largest
// comment block.
inline constexpr std::size_t SauceRecordSize = 128;
inline constexpr std::size_t MostSauceBytes = SauceRecordSize + 5 + 64 * 255;

// Finds the record in the last bytes of a file (the whole file will do, or
// at least its last MostSauceBytes). True when its last 128 bytes start
// with "SAUCE", whatever the version; the comment lines are read when the
// block that the comment count points to starts with "COMNT", and
// otherwise left out. No record is rejected for its values.
AT2ANSI_API bool ReadSauce(std::string_view fileEnd, Sauce& record);

// What WriteSauce appends: a Ctrl-Z, the comment block when there are
// comment lines (5 + 64 bytes a line) and the record, 128 bytes.
AT2ANSI_API std::size_t SauceSize(const Sauce& record);

// Appends the Ctrl-Z, the comment block and the record, version "00", text
// fields padded with spaces (the font with NULs) and CommentCount taken
// from CommentLines.
AT2ANSI_API void WriteSauce(const Sauce& record, std::string& out);

// The width in columns of the screen that a record describes: for a
// character screen (data type character, file type ASCII, ANSi or
// ANSiMation) its TInfo1, 80 where that is 0; 0 for other kinds, which
// describe no such screen. A screen is laid out at most WidestScreen wide:
// a wider one is taken as that.
AT2ANSI_API int SauceColumns(const Sauce& record);

// The day that a new record is dated where no Date is given, "CCYYMMDD":
// today in UTC, or the day of SOURCE_DATE_EPOCH where that is set. A program
// that converts where the clock is out of its reach, in a sandbox, takes it
// before and gives it as Date.
AT2ANSI_API std::string SauceToday();

// The record as the command's --info shows it: one JSON object of every
// field, the flags decoded (ice_colours, letter_spacing, aspect_ratio) and
// the comments as an array, its text as UTF-8 with control characters
// escaped, and a line break at its end; "{}" and a line break for null,
// no record.
AT2ANSI_API std::string SauceJson(const Sauce* record);

} // namespace at2ansi
