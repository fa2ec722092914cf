#include "output_stream.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace at2ansi {

namespace {

// Hands on a text big enough to go on its own as it is, uncopied, but no
// more than a block at a time: what the block's size was chosen for, such
// as a pipe that takes that much at once, holds for these writes too.
void WriteUncopied(OutputStream& output, const char* data, std::size_t size)
{
    while (size > 0) {
        std::size_t piece = std::min(size, output.BlockCapacity);
        int error = 0;
        if (output.Sink.Write(output.Sink.Context, data, piece, error) < piece) {
            LatchFailure(*output.Latch, output.Failure, "write", error);
            return;
        }
        data += piece;
        size -= piece;
    }
}

} // namespace

OutputStream SinkOutput(OutputSink sink, char* block, std::size_t capacity, FailureLatch& latch)
{
    assert(capacity > 0); // the writes that go on uncopied are cut to the block's size
    OutputStream output;
    output.Sink = sink;
    output.Latch = &latch;
    output.Block = block;
    output.BlockCapacity = capacity;
    return output;
}

bool DrainOutput(OutputStream& output)
{
    if (output.Length == 0)
        return true;
    int error = 0;
    std::size_t written = output.Sink.Write(output.Sink.Context, output.Block, output.Length, error);
    output.Length -= written;
    if (output.Length == 0)
        return true;
    std::memmove(output.Block, output.Block + written, output.Length);
    LatchFailure(*output.Latch, output.Failure, "write", error);
    return false;
}

std::span<char> ReserveOutput(OutputStream& output, std::size_t least)
{
    if (output.Latch->Set || output.BlockCapacity < least)
        return {};
    if (output.BlockCapacity - output.Length < least && !DrainOutput(output))
        return {};
    return {output.Block + output.Length, output.BlockCapacity - output.Length};
}

void CommitOutput(OutputStream& output, std::size_t count)
{
    assert(count <= output.BlockCapacity - output.Length);
    output.Length += count;
}

std::size_t OutputBlockSize(const OutputStream& output)
{
    return output.BlockCapacity;
}

void FlushOutput(OutputStream& output)
{
    if (!output.Latch->Set)
        DrainOutput(output);
}

void WriteOutput(OutputStream& output, const char* data, std::size_t size)
{
    if (output.Latch->Set)
        return;
    if (output.Length + size >= output.BlockCapacity || size >= output.BlockCapacity / 2) {
        if (!DrainOutput(output))
            return;
        if (size >= output.BlockCapacity / 2) {
            WriteUncopied(output, data, size);
            return;
        }
    }
    std::memcpy(output.Block + output.Length, data, size);
    output.Length += size;
}

} // namespace at2ansi
