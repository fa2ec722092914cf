// Old screens are drawn in the PC's code page 437: its upper half holds the
// frames, shading blocks and accented letters. For UTF-8 terminals and
// software each of those bytes is written as its character's UTF-8 form, on
// the way to the output; everything the conversion itself writes is ASCII,
// so this stage sees only the text's own bytes above 127.
#pragma once

#include "../streams/output_stream.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace at2ansi {

// A sink that writes bytes above 127 in UTF-8 to the sink it wraps. It keeps
// the inner sink's rule: what it reports written is whole bytes of the text,
// and a character cut by a failed write is finished, not repeated, by the
// write that follows.
struct Utf8Stage {
    OutputSink Inner;
    std::span<char> Staging;     // where the UTF-8 forms are made: a third of it, less StoreSlack, at a time
    std::size_t SentOfFirst = 0; // bytes of the next character's UTF-8 form already written
};

// What the staging block needs beyond three bytes for each byte of the text.
inline constexpr std::size_t StoreSlack = 8;

OutputSink Utf8Sink(Utf8Stage& stage);

// The Unicode character of a byte of code page 437, for bytes 32 and up.
char32_t Cp437Character(unsigned char byte);

// The other way: the byte whose character `c` is, or none.
std::optional<unsigned char> Cp437Byte(char32_t c);

} // namespace at2ansi
