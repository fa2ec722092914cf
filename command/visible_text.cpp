#include "visible_text.hpp"

#include <cstdio>

namespace at2ansi {

namespace {

unsigned char Byte(std::string_view text, std::size_t at)
{
    return static_cast<unsigned char>(text[at]);
}

// The length of the character of two to four bytes that starts `text`, or
// 0 when it does not start a valid one: no overlong form, no surrogate,
// nothing past U+10FFFF.
std::size_t MultiByteLength(std::string_view text)
{
    unsigned lead = Byte(text, 0);
    std::size_t length = lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3
                       : lead >= 0xf0 && lead <= 0xf4 ? 4 : 0;
    if (length == 0 || text.size() < length)
        return 0;
    // Which second bytes are valid depends on the lead.
    unsigned low = lead == 0xe0 ? 0xa0 : lead == 0xf0 ? 0x90 : 0x80;
    unsigned high = lead == 0xed ? 0x9f : lead == 0xf4 ? 0x8f : 0xbf;
    if (Byte(text, 1) < low || Byte(text, 1) > high)
        return 0;
    for (std::size_t at = 2; at < length; ++at)
        if (Byte(text, at) < 0x80 || Byte(text, at) > 0xbf)
            return 0;
    return length;
}

bool IsControl(std::string_view character)
{
    unsigned lead = Byte(character, 0);
    if (character.size() == 1)
        return lead < 0x20 || lead == 0x7f;
    return lead == 0xc2 && Byte(character, 1) < 0xa0; // U+0080 to U+009F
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
        std::size_t length = Byte(text, 0) < 0x80 ? 1 : MultiByteLength(text);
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
