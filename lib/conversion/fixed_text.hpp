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

    constexpr std::string_view View() const { return {Chars, Length}; }
};

} // namespace at2ansi
