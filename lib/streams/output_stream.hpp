// The output text. Characters collect in a block and go to a sink in large
// writes; closing hands the sink whatever the block still holds.
#pragma once

#include "failure_latch.hpp"

#include <cstddef>
#include <span>

namespace at2ansi {

struct OutputSink {
    // Writes `size` bytes. Returns how many were written; fewer means the
    // write failed, with `error` set.
    std::size_t (*Write)(void* context, const char* data, std::size_t size, int& error);
    void* Context;
};

struct OutputStream {
    OutputSink Sink{};
    FailureLatch* Latch = nullptr;
    StreamFailure Failure{};
    char* Block = nullptr;
    std::size_t BlockCapacity = 0;
    std::size_t Length = 0; // characters held in the block, not yet written
};

// An output through `block`, which holds at least one byte.
OutputStream SinkOutput(OutputSink sink, char* block, std::size_t capacity, FailureLatch& latch);

// Appends to the output. Does nothing when a failure was latched before it
// began; a failure part-way keeps what the sink took and drops the rest.
void WriteOutput(OutputStream& output, const char* data, std::size_t size);

// For a sweep that writes straight into the block: the free end of the
// block, at least `least` bytes of it, drained first when there is less.
// Empty once a failure has been latched, or when the block can never hold
// that much. CommitOutput then adds the first `count` bytes of that room to
// what the block holds.
std::span<char> ReserveOutput(OutputStream& output, std::size_t least);
void CommitOutput(OutputStream& output, std::size_t count);

// How much the block holds when it is empty.
std::size_t OutputBlockSize(const OutputStream& output);

// Hands what the block holds to the sink now, unless a failure has been
// latched: for a reader that is waiting for it.
void FlushOutput(OutputStream& output);

// Hands the block to the sink, whether or not a failure was latched, and
// keeps whatever the sink did not take. False when the sink failed.
bool DrainOutput(OutputStream& output);

} // namespace at2ansi
