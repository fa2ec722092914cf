// What the command does with SAUCE records around the conversion: checks
// the fields given on its command line, keeps the end of an input whose
// end cannot be read on its own, counts the converted text and makes the
// record that --sauce writes after it.
#pragma once

#include "command_line.hpp"
#include "../lib/sauce/sauce.hpp"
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

// A sink that counts the bytes that the sink it wraps has taken.
struct CountingSink {
    OutputSink Inner;
    std::uint64_t Count = 0;
};

OutputSink Counted(CountingSink& counter);

// The day of the record that --sauce makes for an input without one:
// today in UTC, or the day of SOURCE_DATE_EPOCH when that is set, as
// CCYYMMDD.
std::string Today();

// The record that --sauce writes after a converted text of `textSize`
// bytes: the input's own, or a new one of `today`, with the fields that the
// conversion makes true and those given on the command line. A width
// above the widest is noted in `narrowed`.
Sauce OutputRecord(const Sauce* input, const GivenFields& given, std::uint64_t textSize, std::string_view today,
                   bool& narrowed);

} // namespace at2ansi
