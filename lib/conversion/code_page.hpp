// Old screens are drawn in the PC's code page 437: its upper half holds the
// frames, shading blocks and accented letters. For UTF-8 terminals and
// software each of those bytes is written as its character's UTF-8 form, on
// the way to the output; everything the conversion itself writes is ASCII,
// so this stage sees only the text's own bytes above 127. Screens saved in
// UTF-8 come back the other way, on the way in.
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

// What the PC draws for a byte: its character, but for bytes 0 to 31 and
// 127, which it draws as glyphs of their own (0 blank).
char32_t PcGlyph(unsigned char byte);

// UTF-8 text read back into code page 437, as the screen plays it: each
// character that a byte shows under -u (the glyphs of the control
// characters that the screen draws too) becomes that byte; ASCII, ESC and
// the control characters pass as they are; any other character, and bytes
// that are not UTF-8, become '?'. A byte order mark at the very start is
// dropped. The text may come in pieces of any size: a character cut
// between two comes out whole.
struct Cp437Decoder {
    // Where a character with no code page 437 form, the first, was met:
    // its line and column in the text, both from 1, the column counted in
    // characters. U+FFFD stands for bytes that are not UTF-8.
    struct Unmapped {
        char32_t Character;
        std::uint64_t Line, Column;
    };
    std::optional<Unmapped> FirstUnmapped;

    // The character begun in a piece and not yet ended.
    char32_t Partial = 0;
    std::uint8_t Needed = 0;               // its bytes still to come
    std::uint8_t Low = 0x80, High = 0xBF;  // the range of the next of them
    bool Started = false;                  // past the first byte of the text
    // Where the next character stands, while none has been unmapped.
    std::uint64_t Line = 1, Column = 1;
};

// Reads `size` bytes of the text; writes their code page 437 bytes at
// `out`, which has room for `size` + 1, and returns how many.
std::size_t Cp437FromUtf8(Cp437Decoder& decoder, const char* data, std::size_t size, char* out);

// Ends the text: a character cut short at its end becomes '?'. Writes at
// most one byte at `out`; returns how many.
std::size_t FinishCp437FromUtf8(Cp437Decoder& decoder, char* out);

} // namespace at2ansi
