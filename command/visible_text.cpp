#include "visible_text.hpp"

#include "../lib/conversion/utf8.hpp"

#include <cstdio>

namespace at2ansi {

namespace {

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
        if (IsControl(Utf8Character(character, length)))
            AppendEscaped(visible, character);
        else
            visible += character;
        text.remove_prefix(length);
    }
    return visible;
}

} // namespace at2ansi
