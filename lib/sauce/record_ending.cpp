/*
 * Runs each conversion call through a byte counter and, where no layout counts rows, a row
 * counter, so that a record with the true size and line count can follow the text.
 * MakeRecordEnding sets a converter up once; its pieces then go through ConvertRecordedPiece and
 * the text ends in FinishRecordedText, which writes the record and readies the ending for the next
 * text. New counts are worked out aside and taken over only once the conversion has returned, so
 * an exception from the sink leaves those of the last finished piece.
 */
#include "record_ending.hpp"

#include <algorithm>

namespace at2ansi {

namespace {

struct TextField {
    const char* Name;
    std::size_t Room;
    std::optional<std::string> GivenFields::*Member;
};

// FieldOf indexes this table with the enumerator's value, so its rows must stay in the order of
// RecordText: Title 0, Author 1, Group 2.
constexpr TextField TextFields[] = {
    {"title", SauceTitleSize, &GivenFields::Title},
    {"author", SauceAuthorSize, &GivenFields::Author},
    {"group", SauceGroupSize, &GivenFields::Group},
};

const TextField& FieldOf(RecordText text)
{
    return TextFields[static_cast<int>(text)];
}

// Fixes the width of the text's screen at its first piece: a record given
// later asks for its own width too late for the rows.
void StartCounting(RecordEnding& ending, const Progress& progress, const Options& options)
{
    // A width other than 0 marks a text already under way; starting its counters again would lose
    // the rows counted so far.
    if (ending.Width != 0)
        return;
    bool narrowed = false;
    ending.Width = ScreenWidth(ending.HasInput ? &ending.Input : nullptr, options, narrowed);
    // The layout's own row count is not reset here, so its value at the start is kept to be taken
    // off at the end: 25 before and 60 after make 35 rows.
    if (progress.Way == Way::Layout)
        ending.RowsBefore = progress.Screen->RowsWritten;
    else
        for (RowCounter& counter : ending.Counters)
            StartRowCounter(counter, ending.Width);
}

// The counter that the next call works on, a copy of the current one; null
// where a layout counts the rows.
RowCounter* WorkingCounter(RecordEnding& ending, const Options& options)
{
    if (LaysOut(options))
        return nullptr;
    // Current is 0 or 1, so this is always the other counter, and the current one stays untouched
    // while the piece is converted.
    RowCounter& working = ending.Counters[1 - ending.Current];
    CopyRowCounter(working, ending.Counters[ending.Current]);
    return &working;
}

void Commit(RecordEnding& ending, const CountingSink& counted)
{
    ending.Size += counted.Count;
    // The swap makes the working copy the current count without copying it back: with Current 0
    // the piece was played on Counters[1], and Current becomes 1.
    if (counted.Rows != nullptr)
        ending.Current = 1 - ending.Current;
}

void WriteRecord(const RecordEnding& ending, const Options& options, ConvertedText text, OutputSink sink)
{
    // The day is asked for at each record and not stored in the ending, so a converter that lives
    // on past midnight does not keep the day of its first text.
    std::string day = ending.Day.empty() ? Today() : ending.Day;
    Sauce record = OutputRecord(ending.HasInput ? &ending.Input : nullptr, ending.Given, options, text, day);
    std::string bytes;
    WriteSauce(record, bytes);
    int error = 0;
    sink.Write(sink.Context, bytes.data(), bytes.size(), error);
}

} // namespace

EndingFault MakeRecordEnding(const Options& options, std::unique_ptr<RecordEnding>& ending, RecordText& refused)
{
    // Cleared first and set only at the very end, so every refusal leaves the caller with null.
    // `refused` is written only for a text field, not for NoDosFile or BadDay.
    ending.reset();
    if (!options.AppendSauce)
        return EndingFault::None;
    if (!WritesDosFile(options))
        return EndingFault::NoDosFile;
    auto made = std::make_unique<RecordEnding>();
    const std::pair<RecordText, const char*> given[] = {
        {RecordText::Title, options.Title}, {RecordText::Author, options.Author}, {RecordText::Group, options.Group}};
    for (auto [text, value] : given) {
        EndingFault fault = value != nullptr ? GiveText(*made, text, value) : EndingFault::None;
        if (fault != EndingFault::None) {
            refused = text;
            return fault;
        }
    }
    if (options.Date != nullptr)
        if (EndingFault fault = GiveDay(*made, options.Date); fault != EndingFault::None)
            return fault;
    if (options.InputSauce != nullptr)
        GiveInputRecord(*made, *options.InputSauce);
    ending = std::move(made);
    return EndingFault::None;
}

std::string EndingComplaint(EndingFault fault, RecordText text)
{
    // The name is looked up before the fault is known, so `text` must be a valid enumerator even
    // for faults that have no field.
    const TextField& field = FieldOf(text);
    std::string name = std::string("the SAUCE record's ") + field.Name;
    switch (fault) {
    case EndingFault::NoDosFile:
        return "a SAUCE record ends a DOS file, which the output of Utf8, Vga, Html or Svg is not";
    case EndingFault::TooLong:
        return TextComplaint(name, TextFault::TooLong, field.Room);
    case EndingFault::NotCp437:
        return TextComplaint(name, TextFault::NotCp437, field.Room);
    case EndingFault::BadDay:
        return "the SAUCE record's date is eight digits, CCYYMMDD";
    case EndingFault::None:
        break;
    }
    return {};
}

EndingFault GiveText(RecordEnding& ending, RecordText text, std::string_view utf8)
{
    const TextField& field = FieldOf(text);
    // The table's pointer to member picks where the value goes: RecordText::Title gives a room of
    // 35 and stores into Given.Title.
    switch (TakeSauceText(utf8, field.Room, ending.Given.*field.Member)) {
    case TextFault::TooLong:
        return EndingFault::TooLong;
    case TextFault::NotCp437:
        return EndingFault::NotCp437;
    case TextFault::None:
        break;
    }
    return EndingFault::None;
}

EndingFault GiveDay(RecordEnding& ending, std::string_view day)
{
    // The size of Sauce::Date counts its closing NUL, which the - 1 leaves out of the length asked
    // for.
    if (day.size() != sizeof Sauce::Date - 1 || !std::all_of(day.begin(), day.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return EndingFault::BadDay;
    ending.Day = day;
    return EndingFault::None;
}

void GiveInputRecord(RecordEnding& ending, const Sauce& input)
{
    // The record is copied, so the caller's need not outlive this call. It serves one text only:
    // FinishRecordedText drops it again.
    ending.Input = input;
    ending.HasInput = true;
}

void ConvertRecordedPiece(Progress& progress, const Options& options, RecordEnding* ending, std::string_view piece,
                          OutputSink sink)
{
    if (ending == nullptr) {
        ConvertPiece(progress, options, piece, sink);
        return;
    }
    // This must come before WorkingCounter, which copies the current counter and so needs it
    // started at the text's width.
    StartCounting(*ending, progress, options);
    CountingSink counted{sink, 0, WorkingCounter(*ending, options)};
    ConvertPiece(progress, options, piece, Counted(counted));
    // Reached only when ConvertPiece did not throw; otherwise the size and the current counter
    // still stand as before the piece.
    Commit(*ending, counted);
}

void FinishRecordedText(Progress& progress, const Options& options, RecordEnding* ending, OutputSink sink)
{
    if (ending == nullptr) {
        FinishPieces(progress, options, sink);
        return;
    }
    // A text without any piece gets its width and its counters only here.
    StartCounting(*ending, progress, options);
    CountingSink counted{sink, 0, WorkingCounter(*ending, options)};
    // Kept for a throw while the record is made or written, when FinishPieces has already changed
    // the progress.
    const Progress before = progress;
    FinishPieces(progress, options, Counted(counted));
    try {
        // CountedRows ends the text on the working copy, and no Commit follows: after a throw the
        // current counter can still go on, and after success the next text starts both anew.
        std::uint64_t rows = counted.Rows != nullptr ? CountedRows(*counted.Rows)
                                                     : progress.Screen->RowsWritten - ending->RowsBefore;
        // The size is that of the finished pieces and of what FinishPieces wrote, such as 1000 + 4
        // = 1004. The record goes to the bare sink, so its own bytes are not counted.
        WriteRecord(*ending, options, {ending->Size + counted.Count, ending->Width, rows, options.Ice}, sink);
    } catch (...) {
        // The layout finished on a copy of its screen: the one before is as it was.
        progress = before;
        throw;
    }
    // The next text starts afresh, with the fields given.
    ending->HasInput = false;
    // With the width back at 0, the next StartCounting chooses a width and starts the counters
    // again.
    ending->Size = 0;
    ending->Width = 0;
}

} // namespace at2ansi
