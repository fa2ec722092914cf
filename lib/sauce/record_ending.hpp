// The record that a converter of the public interfaces writes after each
// text when its options ask for one (AppendSauce, AT2ANSI_SAUCE): it
// counts what it hands its sink, and on finishing adds the Ctrl-Z and the
// record.
#pragma once

#include "output_record.hpp"
#include "../pipeline/pipeline.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace at2ansi {

// What the converter keeps between pieces. The fields given stay for every
// text; the input's record and the counts belong to one.
struct RecordEnding {
    GivenFields Given;
    std::string Day; // of a new record, CCYYMMDD; empty for today's
    Sauce Input;
    bool HasInput = false;
    std::uint64_t Size = 0;
    int Width = 0; // the rows are counted at, fixed by the text's first piece; 0 before it
    std::uint64_t RowsBefore = 0; // that a layout had written when the text started
    // Without a layout the rows are counted on one of these and each piece
    // on a copy in the other, so that a sink that throws leaves the count
    // as it was.
    RowCounter Counters[2];
    int Current = 0;
};

// What refuses a converter's options or a field given to it.
enum class EndingFault { None, NoDosFile, TooLong, NotCp437, BadDay };

enum class RecordText { Title, Author, Group };

// The ending that the options ask for into `ending`, or null where they ask
// for none: the fault when they cannot be met, and the text field `refused`
// where it is one of those.
EndingFault MakeRecordEnding(const Options& options, std::unique_ptr<RecordEnding>& ending, RecordText& refused);

// Says why the options or the field `text` were refused, in a line for
// std::invalid_argument.
std::string EndingComplaint(EndingFault fault, RecordText text = RecordText::Title);

// The record's title, author or group, in UTF-8.
EndingFault GiveText(RecordEnding& ending, RecordText text, std::string_view utf8);

// The day of a new record, CCYYMMDD.
EndingFault GiveDay(RecordEnding& ending, std::string_view day);

// The input's record, which the written one is made from.
void GiveInputRecord(RecordEnding& ending, const Sauce& input);

// The most bytes that finishing writes for the record.
inline constexpr std::size_t MostRecordBytes = 1 + MostSauceBytes;

// ConvertPiece and FinishPieces, counting for the record where `ending` is
// given, and on finishing writing it. A sink that throws leaves the
// progress and the ending as they were.
void ConvertRecordedPiece(Progress& progress, const Options& options, RecordEnding* ending, std::string_view piece,
                          OutputSink sink);
void FinishRecordedText(Progress& progress, const Options& options, RecordEnding* ending, OutputSink sink);

} // namespace at2ansi
