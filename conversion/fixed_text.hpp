// A length-counted text with a capacity fixed at build time. Appends past
// the capacity are cut short silently, so no append can overrun or allocate.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace at2ansi {

template <std::size_t Capacity>
struct FixedText {
    char Chars[Capacity];
    std::size_t Length = 0;

    constexpr void Append(char c)
    {
        if (Length < Capacity)
            Chars[Length++] = c;
    }

    constexpr void Append(const char* text, std::size_t count)
    {
        count = std::min(count, Capacity - Length);
        std::copy_n(text, count, Chars + Length);
        Length += count;
    }

    constexpr void Append(std::string_view text) { Append(text.data(), text.size()); }

    // Appends `count` characters, at most `Width`, by copying a whole
    // `Width` from `text`: one fixed-size move instead of a library call.
    // `text` must have `Width` readable characters; when the spare room
    // cannot take them the plain append is used.
    template <std::size_t Width>
    void AppendPadded(const char* text, std::size_t count)
    {
        if (Length + Width > Capacity)
            return Append(text, count);
        std::copy_n(text, Width, Chars + Length);
        Length += count;
    }

    constexpr std::string_view View() const { return {Chars, Length}; }
};

} // namespace at2ansi
