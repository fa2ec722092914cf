/*
 * Feeds an input stream either from text already in memory or from a source read block by block
 * into a buffer the caller lends. RefillInput moves the Next and End window on, and a limited
 * source, wrapped around another, slots in beneath it unnoticed.
 */
#include "input_stream.hpp"

#include <algorithm>

namespace at2ansi {

namespace {

long ReadWithinLimit(void* context, char* block, std::size_t capacity, int& error)
{
    auto& limit = *static_cast<SourceLimit*>(context);
    // With 10 bytes left and a block of 4, reads ask for 4, 4 and 2, then report end of file
    // without touching the inner source.
    capacity = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, limit.Left));
    if (capacity == 0)
        return 0;
    long count = limit.Inner.Read(limit.Inner.Context, block, capacity, error);
    if (count > 0)
        limit.Left -= static_cast<std::uint64_t>(count);
    return count;
}

} // namespace

// The source points at `limit`, which must outlive it and keeps the count between reads.
InputSource LimitedSource(SourceLimit& limit)
{
    return {ReadWithinLimit, &limit, limit.Inner.MayWait};
}

InputStream MemoryInput(const char* text, std::size_t length, FailureLatch& latch)
{
    InputStream input;
    input.Latch = &latch;
    input.Next = text;
    input.End = text + length;
    // Makes RefillInput return before it calls Source, which is never set here.
    input.Exhausted = true;
    return input;
}

InputStream PieceInput(const char* text, std::size_t length, FailureLatch& latch)
{
    InputStream input = MemoryInput(text, length, latch);
    input.MoreToCome = true;
    return input;
}

InputStream SourceInput(InputSource source, char* block, std::size_t capacity,
                        FailureLatch& latch)
{
    InputStream input;
    input.Source = source;
    input.Latch = &latch;
    input.Block = block;
    input.BlockCapacity = capacity;
    return input;
}

// Overwrites the block from its start, so call it only once everything up to End is consumed.
bool RefillInput(InputStream& input)
{
    if (input.Exhausted || input.Latch->Set)
        return false;
    int error = 0;
    long count = input.Source.Read(input.Source.Context, input.Block, input.BlockCapacity, error);
    if (count < 0) {
        LatchFailure(*input.Latch, input.Failure, "read", error);
        return false;
    }
    if (count == 0) {
        // A terminal can deliver more after an end of file; the run ends at
        // the first one all the same.
        input.Exhausted = true;
        return false;
    }
    input.Next = input.Block;
    input.End = input.Block + count;
    return true;
}

} // namespace at2ansi
