/*
 * Builds two tables of ready-made glyphs, each on the first call that asks for it and shared from
 * then on; the HTML table starts as a copy of the UTF-8 one and replaces three entries.
 */
#include "glyphs.hpp"

#include "../conversion/code_page.hpp"
#include "../conversion/utf8.hpp"

#include <string_view>

namespace at2ansi {

namespace {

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
    // The counter is wider than a byte, which would wrap from 255 to 0 and never end the loop.
    for (unsigned byte = 0; byte < 256; ++byte) {
        table[byte] = Encode(PcGlyph(static_cast<unsigned char>(byte)));
    }
    return table;
}

Glyph Reference(std::string_view text)
{
    Glyph glyph{};
    text.copy(glyph.Bytes, sizeof glyph.Bytes);
    // PutGlyph moves on by this length, 5 for "&amp;", though it copies all eight bytes.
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
