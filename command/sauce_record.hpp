// What the command does with SAUCE records around the conversion: checks
// the fields given on its command line, keeps the end of an input whose
// end cannot be read on its own, counts the converted text and makes the
// record that --sauce writes after it.
#pragma once

#include "command_line.hpp"
#include "../lib/sauce/sauce.hpp"
#include "../lib/screen/html_page.hpp"
#include "../lib/screen/screen.hpp"
#include "../lib/streams/input_stream.hpp"
#include "../lib/streams/output_stream.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace at2ansi {

// The fields that --title, --author and --group give, in code page 437.
struct GivenFields {
    std::optional<std::string> Title, Author, Group;
};

// Takes what the command line asks of the records. False, with one line in
// `complaint`, for a value longer than its field or with a character that
// code page 437 lacks, and for --sauce with an output that is no DOS file.
bool TakeSauceRequest(const CommandLine& line, GivenFields& fields, std::string& complaint);

// A source that keeps the last MostSauceBytes of all that it reads, for a
// pipe or a terminal: its record comes with the last bytes read, whether
// they were text or followed the Ctrl-Z.
struct TailKeeper {
    InputSource Inner;
    char Tail[2 * MostSauceBytes];
    std::size_t Length = 0;
};

InputSource KeepingTail(TailKeeper& keeper);
std::string_view KeptTail(const TailKeeper& keeper);

// Reads the input to its end, past the Ctrl-Z that ended the text. A failed
// read is latched as in the conversion.
void ReadRestOfInput(InputStream& input);

// Lays the converted text out on a screen as a viewer would, to count the
// rows it fills: the lines of a record written after a text converted
// without a layout. Its memory is taken when it starts.
struct RowCounter {
    Screen Shown;
    std::uint64_t Rows = 0;
};

void StartRowCounter(RowCounter& counter, int width);

// Ends the text and returns the rows it filled.
std::uint64_t CountedRows(RowCounter& counter);

// A sink that counts the bytes that the sink it wraps has taken, and plays
// them on a row counter when it has one.
struct CountingSink {
    OutputSink Inner;
    std::uint64_t Count = 0;
    RowCounter* Rows = nullptr;
};

OutputSink Counted(CountingSink& counter);

// The width of the screen: -w's, or else the record's (narrowed to the
// widest, which `narrowed` notes), or else 80.
int ScreenWidth(const Sauce* record, const Options& options, bool& narrowed);

// What a record and the fields given make of a laid-out screen: the width
// where -w gives none, the iCE flag, and a page's title (the file name
// `title` holds where none is given or the one given is blank), author and
// font. `options.Title` is then
// `title`.
void ShapeLayout(const Sauce* record, const GivenFields& given, int width, Options& options, std::string& title,
                 PageCredits& credits);

// The day of the record that --sauce makes for an input without one:
// today in UTC, or the day of SOURCE_DATE_EPOCH when that is set, as
// CCYYMMDD.
std::string Today();

// What the conversion made: the fields of the record that it makes true.
struct ConvertedText {
    std::uint64_t Size = 0;
    int Width = 80;
    std::optional<std::uint64_t> Rows; // none when they could not be counted at that width
    bool Ice = false;
};

// The record that --sauce writes after a converted text: the input's own,
// or a new one of `today`, with the fields that the conversion makes true
// and those given on the command line.
Sauce OutputRecord(const Sauce* input, const GivenFields& given, const ConvertedText& text, std::string_view today);

} // namespace at2ansi
