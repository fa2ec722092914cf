// The input, read one 8-bit byte at a time with no translation. Bytes come
// from a block that a source fills; a text already in memory serves as its
// own block. What the bytes mean is the conversion's business.
#pragma once

#include "failure_latch.hpp"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace at2ansi {

struct InputSource {
    // Fills up to `capacity` bytes of `block`. Returns how many, 0 at the end
    // of the input, or -1 with `error` set when the read failed.
    long (*Read)(void* context, char* block, std::size_t capacity, int& error);
    void* Context;
    bool MayWait = false; // a read may wait for a writer: a pipe, a terminal, a socket
};

// A source that gives no more than the next `Left` bytes of another's, and
// then ends: for a text that stops short of the end of its file.
struct SourceLimit {
    InputSource Inner;
    std::uint64_t Left = 0;
};

InputSource LimitedSource(SourceLimit& limit);

struct InputStream {
    InputSource Source{};
    FailureLatch* Latch = nullptr;
    StreamFailure Failure{};
    char* Block = nullptr;
    std::size_t BlockCapacity = 0;
    const char* Next = nullptr; // unread characters are [Next, End)
    const char* End = nullptr;
    bool Exhausted = false;     // the source has said the input is over
    bool MoreToCome = false;    // the text goes on past End, in a piece not given yet
};

// A stream over a text in memory; reads never copy it.
InputStream MemoryInput(const char* text, std::size_t length, FailureLatch& latch);

// The same over one piece of a text that goes on in a piece not given yet.
InputStream PieceInput(const char* text, std::size_t length, FailureLatch& latch);

// A stream that fills `block` from `source` whenever the block runs dry.
InputStream SourceInput(InputSource source, char* block, std::size_t capacity,
                        FailureLatch& latch);

// Tries to get more characters when the block is used up. False when there
// are none: the input is over or the read failed.
bool RefillInput(InputStream& input);

// True when there is no next byte, or once a failure has been latched.
// Consumes nothing.
inline bool InputAtEnd(InputStream& input)
{
    return input.Latch->Set || (input.Next == input.End && !RefillInput(input));
}

// Reads the next byte into `c`. False, with `c` untouched, when there is
// none or once a failure has been latched.
inline bool ReadChar(InputStream& input, char& c)
{
    if (InputAtEnd(input))
        return false;
    c = *input.Next++;
    return true;
}

// Whether the bytes go on past those in hand, in a piece not given yet.
inline bool InputGoesOn(const InputStream& input)
{
    return input.MoreToCome;
}

// Reads the next byte when the end test has just said that there is one,
// so that nothing needs checking again.
inline char TakeChar(InputStream& input)
{
    return *input.Next++;
}

// Whether a read that needs more than the `count` characters left in the
// block may wait: a live feed, such as a pipe or a terminal.
inline bool InputMayWaitWithin(const InputStream& input, std::size_t count)
{
    return input.Source.MayWait && static_cast<std::size_t>(input.End - input.Next) < count;
}

// For a sweep that takes many characters at once: the characters of the
// block not read yet, and a step past the first `count` of them.
inline std::string_view UnreadInput(const InputStream& input)
{
    return {input.Next, static_cast<std::size_t>(input.End - input.Next)};
}

inline void ConsumeInput(InputStream& input, std::size_t count)
{
    assert(count <= static_cast<std::size_t>(input.End - input.Next));
    input.Next += count;
}

} // namespace at2ansi
