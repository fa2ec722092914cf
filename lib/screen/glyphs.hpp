// How each cell's character is written: the Unicode character of its code
// page 437 byte in UTF-8, with the PC's glyphs for the control characters
// (1 to 31 and 127; 0 shows blank), for a page or a UTF-8 terminal.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace at2ansi {

// Room for the longest form, "&amp;", and its length, so that one eight-byte
// copy writes any of them.
struct Glyph {
    char Bytes[7];
    std::uint8_t Length;
};

using GlyphTable = std::array<Glyph, 256>;

const GlyphTable& Utf8Glyphs();

// The same, with '<', '>' and '&' as HTML character references.
const GlyphTable& HtmlGlyphs();

// Writes a glyph at `out`, which has room for eight bytes; returns the end.
inline char* PutGlyph(const Glyph& glyph, char* out)
{
    std::memcpy(out, &glyph, sizeof glyph);
    return out + glyph.Length;
}

} // namespace at2ansi
