// How each cell's character is written: the Unicode character of its code
// page 437 byte in UTF-8, with the PC's glyphs for the control characters
// (1 to 31 and 127; 0 shows blank), for a page or a UTF-8 terminal.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace at2ansi {

// Room for the longest form, "&amp;", and its length, so that one eight-byte
// copy writes any of them.
struct Glyph {
    char Bytes[7];
    std::uint8_t Length;
};
static_assert(sizeof(Glyph) == sizeof(std::uint64_t));

using GlyphTable = std::array<Glyph, 256>;

const GlyphTable& Utf8Glyphs();

// The same, with '<', '>' and '&' as HTML character references.
const GlyphTable& HtmlGlyphs();

// Writes a glyph at `out`, which has room for eight bytes; returns the end.
// The glyph is loaded once, as a word that holds its length too.
inline char* PutGlyph(const Glyph& glyph, char* out)
{
    std::uint64_t word;
    std::memcpy(&word, &glyph, sizeof word);
    std::memcpy(out, &word, sizeof word);
    return out + (std::endian::native == std::endian::little ? word >> 56 : word & 0xFF);
}

} // namespace at2ansi
