#include "pipeline.hpp"

#include <optional>
#include <utility>

namespace at2ansi {

namespace {

// The block that texts in memory are converted in, on the stack.
constexpr std::size_t MemoryBlockSize = 16 * 1024;

enum class Piece { Middle, Last };

// Converts `text` into `sink`; after the last piece the text is ended as
// the options ask. Returns how much of the text was used: less than all
// when it stopped at a Ctrl-Z or, in a piece with more to come, at a code
// that the next piece may finish.
std::size_t ConvertInMemory(std::string_view text, Piece piece, const Options& options, Progress& state,
                            OutputSink sink)
{
    char stackBlock[MemoryBlockSize];
    char stackStaging[StagingSize(MemoryBlockSize)];
    std::span<char> block = state.Block, staging = state.Staging;
    if (block.empty()) {
        block = stackBlock;
        staging = stackStaging;
    }
    FailureLatch latch;
    Pipeline pipeline;
    StartPipeline(pipeline, options, state.Text, state.Screen, sink, block, staging, latch);
    InputStream input = piece == Piece::Middle ? PieceInput(text.data(), text.size(), latch)
                                               : MemoryInput(text.data(), text.size(), latch);
    RunPipeline(pipeline, input);
    if (piece == Piece::Last)
        EndPipeline(pipeline);
    DrainPipeline(pipeline);
    return text.size() - UnreadInput(input).size();
}

// The progress that a call works on: where the text is laid out, on a copy
// of its screen, which becomes the one in use when the call succeeds.
Progress WorkingCopy(const Progress& progress)
{
    Progress next = progress;
    if (next.Way == Way::Layout) {
        CopyLayout(*next.Spare, *next.Screen);
        std::swap(next.Spare, next.Screen);
    }
    return next;
}

// Keeps what is left of a piece: a held-back code, or nothing after a Ctrl-Z.
void KeepRest(Progress& next, std::string_view rest)
{
    next.HeldLength = 0;
    if (!rest.empty() && rest.front() == CtrlZ)
        next.Ended = true;
    else
        next.HeldLength = rest.copy(next.Held, sizeof next.Held);
}

} // namespace

void StartPipeline(Pipeline& pipeline, const Options& options, TextState& text, Layout* layout, OutputSink sink,
                   std::span<char> block, std::span<char> staging, FailureLatch& latch)
{
    pipeline.Options = options;
    pipeline.Way = WayOf(options);
    pipeline.Text = &text;
    pipeline.Layout = layout;
    pipeline.Utf8 = {sink, staging};
    // A laid-out screen's forms write each character in its final form.
    OutputSink destination = options.Utf8 && pipeline.Way == Way::Conversion ? Utf8Sink(pipeline.Utf8) : sink;
    pipeline.Output = SinkOutput(destination, block.data(), block.size(), latch);
}

void RunPipeline(Pipeline& pipeline, InputStream& input)
{
    switch (pipeline.Way) {
    case Way::Conversion:
        ConvertStream(input, pipeline.Output, pipeline.Options, *pipeline.Text);
        break;
    case Way::Layout:
        LayOutStream(input, pipeline.Output, *pipeline.Layout);
        break;
    }
}

void EndPipeline(Pipeline& pipeline)
{
    switch (pipeline.Way) {
    case Way::Conversion:
        EndText(pipeline.Output, pipeline.Options, *pipeline.Text);
        break;
    case Way::Layout:
        EndLayout(pipeline.Output, *pipeline.Layout);
        break;
    }
}

bool DrainPipeline(Pipeline& pipeline)
{
    return DrainOutput(pipeline.Output);
}

void ConvertPiece(Progress& progress, const Options& options, std::string_view piece, OutputSink sink)
{
    if (progress.Ended)
        return;
    // Worked on a copy, so that a sink that throws leaves the progress as it was.
    Progress next = WorkingCopy(progress);
    if (next.HeldLength > 0) {
        // Finish the held code with the first characters of the piece.
        char joined[MostHeldBack + LongestCode];
        std::size_t held = next.HeldLength;
        std::string_view(next.Held, held).copy(joined, held);
        std::string_view start(joined, held + piece.copy(joined + held, LongestCode));
        std::size_t used = ConvertInMemory(start, Piece::Middle, options, next, sink);
        if (used < held || (used < start.size() && start[used] == CtrlZ)) {
            // The piece was too short to finish the code, or the text has ended.
            KeepRest(next, start.substr(used));
            progress = next;
            return;
        }
        piece.remove_prefix(used - held);
    }
    std::size_t used = ConvertInMemory(piece, Piece::Middle, options, next, sink);
    KeepRest(next, piece.substr(used));
    progress = next;
}

void FinishPieces(Progress& progress, const Options& options, OutputSink sink)
{
    // After a Ctrl-Z nothing is held, and only the text's end is written.
    Progress next = WorkingCopy(progress);
    ConvertInMemory({next.Held, next.HeldLength}, Piece::Last, options, next, sink);
    progress = Progress{};
    // The layout's end has made its screen ready for a new text.
    progress.Way = next.Way;
    progress.Screen = next.Screen;
    progress.Spare = next.Spare;
    progress.Block = next.Block;
    progress.Staging = next.Staging;
}

std::uint64_t RowsLaidOut(const Progress& progress)
{
    return progress.Way == Way::Layout ? progress.Screen->RowsWritten : 0;
}

void UseLayouts(Progress& progress, LayoutPair* layouts)
{
    progress.Way = layouts != nullptr ? Way::Layout : Way::Conversion;
    progress.Screen = layouts != nullptr ? &layouts->First : nullptr;
    progress.Spare = layouts != nullptr ? &layouts->Second : nullptr;
}

void ConvertWhole(std::string_view text, const Options& options, OutputSink sink)
{
    Progress state;
    std::optional<Layout> layout;
    if (WayOf(options) == Way::Layout) {
        layout.emplace(MakeLayout(options));
        if (FormOf(layout->Form).StartNamesRows) {
            FailureLatch latch;
            InputStream counted = MemoryInput(text.data(), text.size(), latch);
            layout->Frame.Rows = CountRows(counted, layout->Frame.Width);
        }
        state.Way = Way::Layout;
        state.Screen = &*layout;
    }
    ConvertInMemory(text, Piece::Last, options, state, sink);
}

} // namespace at2ansi
