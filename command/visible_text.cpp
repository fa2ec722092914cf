#include "visible_text.hpp"

#include <cstdio>

namespace at2ansi {

namespace {

unsigned char ByteAt(std::string_view text, std::size_t at)
{
    return static_cast<unsigned char>(text[at]);
}

// The length, 1 to 4, of the UTF-8 character that starts `text`, or 0 where
// none does: a stray or missing continuation byte, an overlong form, a
// surrogate or a value past U+10FFFF.
std::size_t CharacterLength(std::string_view text)
{
    unsigned lead = ByteAt(text, 0);
    if (lead < 0x80)
        return 1;
    std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || text.size() < length)
        return 0;
    // Which second bytes are valid depends on the lead.
    unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (ByteAt(text, 1) < low || ByteAt(text, 1) > high)
        return 0;
    for (std::size_t at = 2; at < length; ++at)
        if (ByteAt(text, at) < 0x80 || ByteAt(text, at) > 0xBF)
            return 0;
    return length;
}

// Whether a valid character is a control that a terminal may act on: C0 and
// DEL, or C1, U+0080 to U+009F, which UTF-8 writes as 0xC2 and 0x80 to 0x9F.
bool IsControl(std::string_view character)
{
    unsigned lead = ByteAt(character, 0);
    if (character.size() == 1)
        return lead < 0x20 || lead == 0x7F;
    return character.size() == 2 && lead == 0xC2 && ByteAt(character, 1) <= 0x9F;
}

void AppendEscaped(std::string& visible, std::string_view bytes)
{
    for (char c : bytes) {
        const char* escape = c == '\n' ? "\\n" : c == '\t' ? "\\t" : c == '\r' ? "\\r" : nullptr;
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
        visible += escape ? escape : hex;
    }
}

} // namespace

std::string VisibleText(std::string_view text)
{
    std::string visible;
    while (!text.empty()) {
        std::size_t length = CharacterLength(text);
        if (length == 0) {
            AppendEscaped(visible, text.substr(0, 1));
            text.remove_prefix(1);
            continue;
        }
        std::string_view character = text.substr(0, length);
        if (IsControl(character))
            AppendEscaped(visible, character);
        else
            visible += character;
        text.remove_prefix(length);
    }
    return visible;
}

} // namespace at2ansi
