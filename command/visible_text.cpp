#include "visible_text.hpp"

#include "../lib/conversion/utf8.hpp"

#include <cstdio>

namespace at2ansi {

namespace {

unsigned char Byte(std::string_view text, std::size_t at)
{
    return static_cast<unsigned char>(text[at]);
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
        std::size_t length = Utf8Length(text);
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
