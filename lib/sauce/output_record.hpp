// The record that ends a converted text as the command's --sauce and the
// library's AppendSauce ask: the input's own or a new one, made true of the
// text that was written, with the title, author and group given.
#pragma once

#include "sauce.hpp"
#include "../screen/screen.hpp"
#include "../streams/output_stream.hpp"

#include <at2ansi/at2ansi.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace at2ansi {

// The text fields given for the record, in code page 437; none keeps the
// input record's.
struct GivenFields {
    std::optional<std::string> Title, Author, Group;
};

enum class TextFault { None, TooLong, NotCp437 };

// Takes a UTF-8 value for a text field with room for `room` characters.
TextFault TakeSauceText(std::string_view utf8, std::size_t room, std::optional<std::string>& field);

// Why a value was refused, `name` naming the field: "--title takes at most
// 35 characters".
std::string TextComplaint(std::string_view name, TextFault fault, std::size_t room);

// Whether the options write a DOS file, which a record may follow: the
// output of Utf8, Vga, Html and Svg is not one, but at-sign text is,
// whatever its input.
constexpr bool WritesDosFile(const Options& options)
{
    return options.Reverse || (!options.Utf8 && !options.Vga && !options.Html && !options.Svg);
}

// Whether `record` describes a character screen, whose lines, flags and
// font carry over to the converted one.
bool IsCharacterScreen(const Sauce* record);

// The width of the screen that the text is shown on: the options', or
// else the record's (narrowed to the widest, which `narrowed` notes), or
// else 80.
int ScreenWidth(const Sauce* record, const Options& options, bool& narrowed);

// Lays the converted text out on a screen as a viewer would, to count the
// rows it fills: the lines of a record written after a text converted
// without a layout. Its memory is taken when it starts.
struct RowCounter {
    Screen PcScreen;
    std::uint64_t Rows = 0;
};

void StartRowCounter(RowCounter& counter, int width);

// Copies where a count has got to, reusing the memory of `to`, which was
// started at the same width.
void CopyRowCounter(RowCounter& to, const RowCounter& from);

// Ends the text and returns the rows it filled. The counter is then ready
// for a new text.
std::uint64_t CountedRows(RowCounter& counter);

// A sink that counts the bytes that the sink it wraps has taken, and plays
// them on a row counter when it has one.
struct CountingSink {
    OutputSink Inner;
    std::uint64_t Count = 0;
    RowCounter* Rows = nullptr;
};

OutputSink Counted(CountingSink& counter);

// The day of a new record: today in UTC, or the day of SOURCE_DATE_EPOCH
// when that is set, as CCYYMMDD.
std::string Today();

// What the conversion made: the fields of the record that it makes true.
struct ConvertedText {
    std::uint64_t Size = 0;
    int Width = 80; // the rows were counted at
    std::optional<std::uint64_t> Rows; // none when they could not be counted
    bool Ice = false;
};

// The record written after a converted text: the input's own, or a new one
// of `today`, with the fields that the conversion makes true and those
// given. An input record that asks for another width than the rows were
// counted at (one that came after the text) keeps its own lines.
Sauce OutputRecord(const Sauce* input, const GivenFields& given, const Options& options, ConvertedText text,
                   std::string_view today);

} // namespace at2ansi
