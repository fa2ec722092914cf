// The C++ front end: a thin layer over the pipeline, whose state it keeps
// on the heap so that the public class's size never changes.
#include <at2ansi/at2ansi.hpp>

#include "../pipeline/pipeline.hpp"
#include "../sauce/record_ending.hpp"
#include "../sauce/record_screen.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace at2ansi {

namespace {

// The record's ending that the options ask for, or null; refused options
// throw.
std::unique_ptr<RecordEnding> EndingOf(const Options& options)
{
    std::unique_ptr<RecordEnding> ending;
    RecordText refused = RecordText::Title;
    EndingFault fault = MakeRecordEnding(options, ending, refused);
    if (fault != EndingFault::None)
        throw std::invalid_argument("at2ansi: " + EndingComplaint(fault, refused));
    return ending;
}

// The layouts the options ask for, on the screen that the input's record
// shapes where they ask for that, which may change the options too.
std::unique_ptr<LayoutPair> LayoutsOf(Options& options)
{
    if (!options.SauceScreen || !LaysOut(options))
        return MakeLayoutPair(options);
    RecordScreen screen =
        ShapeScreen(options, options.InputSauce, options.Title, options.Untitled ? options.Untitled : "");
    options = screen.Shaped;
    return MakeLayoutPair(screen);
}

} // namespace

// A converter's pieces are converted in a block of this size, and under
// Utf8 staged in another, taken with the converter: large pieces, such as a
// file's blocks, then reach the sink in few and large stretches.
constexpr std::size_t PieceBlockSize = 128 * 1024;

struct Converter::State {
    explicit State(const at2ansi::Options& options)
        : Options(options), Ending(EndingOf(options)), Layouts(LayoutsOf(Options)),
          Work(new char[PieceBlockSize + (options.Utf8 ? StagingSize(PieceBlockSize) : 0)])
    {
        UseLayouts(Progress, Layouts.get());
        Progress.Block = {Work.get(), PieceBlockSize};
        if (options.Utf8)
            Progress.Staging = {Work.get() + PieceBlockSize, StagingSize(PieceBlockSize)};
    }

    at2ansi::Options Options;
    std::unique_ptr<RecordEnding> Ending; // where the options end the text with a record
    std::unique_ptr<LayoutPair> Layouts;  // where the options lay the text out
    std::unique_ptr<char[]> Work;         // the blocks that the pieces are converted in
    at2ansi::Progress Progress;
};

namespace {

static_assert(std::is_trivially_copyable_v<Options>);

// The options as the program that made them knows them: fields past
// `size`, added since it was built, keep their defaults. A screen wider
// than any is refused.
Options OptionsOfSize(const Options& options, std::size_t size)
{
    Options known;
    std::memcpy(static_cast<void*>(&known), &options, std::min(size, sizeof known));
    if (known.Width > WidestScreen)
        throw std::invalid_argument(WidthRange);
    if (known.Html && known.Svg)
        throw std::invalid_argument(OneScreenForm);
    if (RowsOnlyRefused(known))
        throw std::invalid_argument(RowsOnlyScreen);
    return known;
}

bool Overlaps(std::string_view piece, const std::string& text)
{
    std::less<const char*> before;
    return !piece.empty() && before(piece.data(), text.data() + text.size()) &&
           !before(piece.data() + piece.size(), text.data() + 1);
}

// Hands `work` a sink that appends to `converted`; should appending throw,
// `converted` goes back to the length it had.
template <typename Work>
void AppendOrRollBack(std::string& converted, Work work)
{
    std::size_t before = converted.size();
    try {
        work([&](std::string_view text) { converted.append(text); });
    } catch (...) {
        converted.resize(before);
        throw;
    }
}

} // namespace

std::string detail::Convert(std::string_view text, const Options& options, std::size_t optionsSize)
{
    std::string converted;
    converted.reserve(text.size());
    Options known = OptionsOfSize(options, optionsSize);
    if (known.AppendSauce || known.SauceScreen) {
        // The record counts what is written, and shapes the screen, as a
        // converter of pieces does.
        Converter converter(known);
        converter.ConvertPiece(text, converted);
        converter.Finish(converted);
        return converted;
    }
    auto append = [&](const char* data, std::size_t size) { converted.append(data, size); };
    ConvertWhole(text, known, SinkOf(append));
    return converted;
}

Converter::Converter(const Options& options, std::size_t optionsSize)
    : Impl(new State(OptionsOfSize(options, optionsSize)))
{
}

Converter::~Converter()
{
    delete Impl;
}

Converter::Converter(Converter&& other) noexcept : Impl(std::exchange(other.Impl, nullptr)) {}

Converter& Converter::operator=(Converter&& other) noexcept
{
    std::swap(Impl, other.Impl);
    return *this;
}

void Converter::ConvertPiece(std::string_view piece, std::string& converted)
{
    if (Overlaps(piece, converted)) {
        // Appending may move the text that the piece lies in.
        ConvertPiece(std::string(piece), converted);
        return;
    }
    AppendOrRollBack(converted, [&](auto append) { ConvertPiece(piece, append); });
}

void Converter::Finish(std::string& converted)
{
    AppendOrRollBack(converted, [&](auto append) { Finish(append); });
}

void Converter::ConvertTo(std::string_view piece, SinkRef sink)
{
    auto write = [&](const char* data, std::size_t size) { sink.Write(sink.Context, data, size); };
    ConvertRecordedPiece(Impl->Progress, Impl->Options, Impl->Ending.get(), piece, SinkOf(write));
}

void Converter::FinishTo(SinkRef sink)
{
    auto write = [&](const char* data, std::size_t size) { sink.Write(sink.Context, data, size); };
    FinishRecordedText(Impl->Progress, Impl->Options, Impl->Ending.get(), SinkOf(write));
}

void Converter::SetInputSauce(const Sauce& record)
{
    if (Impl->Ending)
        GiveInputRecord(*Impl->Ending, record);
}

bool Converter::Ended() const noexcept
{
    return Impl->Progress.Ended;
}

std::uint64_t Converter::RowsWritten() const noexcept
{
    return RowsLaidOut(Impl->Progress);
}

} // namespace at2ansi
