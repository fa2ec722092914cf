#include "glyphs.hpp"

#include "../conversion/code_page.hpp"
#include "../conversion/utf8.hpp"

#include <string_view>

namespace at2ansi {

namespace {

// The glyphs that the PC's character set draws for bytes 0 to 31.
constexpr char32_t ControlGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char32_t House = 0x2302; // byte 127

Glyph Encode(char32_t c)
{
    Utf8Form form = Utf8FormOf(c);
    Glyph glyph{};
    std::string_view(form.Bytes, form.Length).copy(glyph.Bytes, sizeof glyph.Bytes);
    glyph.Length = form.Length;
    return glyph;
}

GlyphTable MakeUtf8Glyphs()
{
    GlyphTable table;
    for (unsigned byte = 0; byte < 256; ++byte) {
        char32_t c = byte < 32 ? ControlGlyphs[byte] : byte == 127 ? House : Cp437Character(static_cast<unsigned char>(byte));
        table[byte] = Encode(c);
    }
    return table;
}

Glyph Reference(std::string_view text)
{
    Glyph glyph{};
    text.copy(glyph.Bytes, sizeof glyph.Bytes);
    glyph.Length = static_cast<std::uint8_t>(text.size());
    return glyph;
}

} // namespace

const GlyphTable& Utf8Glyphs()
{
    static const GlyphTable table = MakeUtf8Glyphs();
    return table;
}

const GlyphTable& HtmlGlyphs()
{
    static const GlyphTable table = [] {
        GlyphTable html = Utf8Glyphs();
        html['<'] = Reference("&lt;");
        html['>'] = Reference("&gt;");
        html['&'] = Reference("&amp;");
        return html;
    }();
    return table;
}

} // namespace at2ansi
