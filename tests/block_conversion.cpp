/*
 * Converts a text by driving the pipeline with a read callback in place of a real stream. The
 * callback copies the next bytes of the text, as many as the caller's function picks, and moves a
 * position on. The function that takes a sink owns the blocks and runs the pipeline's start, run,
 * end and drain in that order; the one that returns a string wraps it with a sink that appends.
 */
#include "block_conversion.hpp"

#include "lib/pipeline/pipeline.hpp"

#include <algorithm>

namespace at2ansi::testing {

namespace {

struct PieceSource {
    std::string_view Text;
    const std::function<std::size_t()>* NextPiece;
    std::size_t Position = 0;
};

long ReadPiece(void* context, char* block, std::size_t capacity, int&)
{
    auto& source = *static_cast<PieceSource*>(context);
    // The smallest of the three wins: a pick of 7 with a capacity of 4 and 10 bytes left copies 4.
    // A pick of 0 returns the same 0 as the end of Text does.
    std::size_t count = std::min({(*source.NextPiece)(), capacity, source.Text.size() - source.Position});
    source.Text.copy(block, count, source.Position);
    source.Position += count;
    return static_cast<long>(count);
}

std::size_t Append(void* context, const char* data, std::size_t size, int&)
{
    static_cast<std::string*>(context)->append(data, size);
    return size;
}

} // namespace

void ConvertThroughBlocksInto(std::string_view text, std::size_t blockSize, std::size_t outputBlockSize,
                              std::size_t stagingSize, const std::function<std::size_t()>& nextPiece,
                              const Options& options, OutputSink sink)
{
    PieceSource source{text, &nextPiece};
    std::string block(blockSize, '\0'), outputBlock(outputBlockSize, '\0'), staging(stagingSize, '\0');
    // The input and the pipeline share this one latch.
    FailureLatch latch;
    InputStream input = SourceInput({ReadPiece, &source}, block.data(), block.size(), latch);
    TextState state;
    Pipeline pipeline;
    StartPipeline(pipeline, options, state, nullptr, sink, outputBlock, staging, latch);
    RunPipeline(pipeline, input);
    EndPipeline(pipeline);
    DrainPipeline(pipeline);
}

std::string ConvertThroughBlocks(std::string_view text, std::size_t blockSize, std::size_t outputBlockSize,
                                 const std::function<std::size_t()>& nextPiece, const Options& options)
{
    std::string converted;
    // A small staging block, so that the UTF-8 stage works in many chunks.
    ConvertThroughBlocksInto(text, blockSize, outputBlockSize, StagingSize(50), nextPiece, options,
                             {Append, &converted});
    return converted;
}

} // namespace at2ansi::testing
