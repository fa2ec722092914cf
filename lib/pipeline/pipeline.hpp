// A text's whole way through the library, wired once for every caller (the
// command, both public front ends and the tests): the conversion into an
// output block, the UTF-8 stage where the options ask for it, the end of
// the text and the last drain into the caller's sink.
#pragma once

#include "../conversion/code_page.hpp"
#include "../conversion/driver.hpp"
#include "../conversion/format.hpp"
#include "../screen/layout.hpp"
#include "../streams/input_stream.hpp"
#include "../streams/output_stream.hpp"

#include <at2ansi/at2ansi.hpp>

#include <cstddef>
#include <span>
#include <string_view>

namespace at2ansi {

// The staging block that the UTF-8 stage needs beside an output block of
// `blockSize`, so that none of its writes is larger than the block: what
// a writer of that size can take at once, such as a pipe, stays so.
constexpr std::size_t StagingSize(std::size_t blockSize)
{
    return blockSize + StoreSlack;
}

// The two ways a text can take: converted as it comes, or laid out on a
// screen and written in one of its forms.
enum class Way : std::uint8_t { Conversion, Layout };

constexpr Way WayOf(const Options& options)
{
    return LaysOut(options) ? Way::Layout : Way::Conversion;
}

struct Pipeline {
    at2ansi::Options Options;
    at2ansi::Way Way = Way::Conversion;
    TextState* Text = nullptr;  // how far the text has been converted
    at2ansi::Layout* Layout = nullptr; // where it is laid out, on that way
    Utf8Stage Utf8;
    OutputStream Output;
};

// Wires `pipeline` in place (it must not move afterwards) to convert into
// `block` and hand the result to `sink`, through the UTF-8 stage in
// `staging` where the options ask for it. `text` says how far the text has
// got, and `layout` where it is laid out, when the options lay it out (null
// when they do not); both are kept up to date.
void StartPipeline(Pipeline& pipeline, const Options& options, TextState& text, Layout* layout, OutputSink sink,
                   std::span<char> block, std::span<char> staging, FailureLatch& latch);

// Converts until the text's end test is true.
void RunPipeline(Pipeline& pipeline, InputStream& input);

// Ends the text as the options ask, such as with the reset of -u.
void EndPipeline(Pipeline& pipeline);

// Hands the sink what the block still holds, whether or not a failure was
// latched; false when the sink failed.
bool DrainPipeline(Pipeline& pipeline);

// Where a text that comes in pieces has got to between two pieces.
struct Progress {
    char Held[MostHeldBack]; // the start of a code that the next piece may finish
    std::size_t HeldLength = 0;
    bool Ended = false;      // a Ctrl-Z has ended the text: further pieces are ignored
    TextState Text;
    at2ansi::Way Way = Way::Conversion;
    Layout* Screen = nullptr; // where the options lay the text out
    Layout* Spare = nullptr;  // and the copy of it that each piece works on
    // Where the pieces are converted, of the caller's, such as a converter's
    // larger blocks on the heap; empty for blocks on the stack.
    std::span<char> Block, Staging;
};

// The rows that the pieces' screen has written since it was made; 0 where
// they are not laid out.
std::uint64_t RowsLaidOut(const Progress& progress);

// Lays the pieces out on `layouts`, which outlive the progress; null for none.
void UseLayouts(Progress& progress, LayoutPair* layouts);

// Converts the next piece of a text into `sink`, holding back the start of
// a code that the next piece may finish. `progress` is changed only once
// the sink has taken everything, so a sink that throws leaves it as it was.
void ConvertPiece(Progress& progress, const Options& options, std::string_view piece, OutputSink sink);

// Ends a text given in pieces: converts what was held back, as it is, and
// ends the text. `progress` is then ready for a new text.
void FinishPieces(Progress& progress, const Options& options, OutputSink sink);

// A sink for `write`, a callable taking a pointer and a size, which takes
// everything it is given or throws: the front ends' sinks.
template <typename Write>
OutputSink SinkOf(Write& write)
{
    return {[](void* context, const char* data, std::size_t size, int&) {
                (*static_cast<Write*>(context))(data, size);
                return size;
            },
            &write};
}

// Converts a whole text in memory.
void ConvertWhole(std::string_view text, const Options& options, OutputSink sink);

} // namespace at2ansi
