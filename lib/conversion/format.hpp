// The facts of the at-sign format, each stated once: what starts a code,
// what ends a text, how long codes are, which characters are digits, and
// how long the longest text is that one code turns into.
#pragma once

#include <at2ansi/at2ansi.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace at2ansi {

inline constexpr char AtSign = '@';

// A Ctrl-Z ends a text, as it ends a DOS text file.
inline constexpr char CtrlZ = 26;

// The longest code, such as "@1Fx@", has five characters. The commonest and
// shortest, a colour code closed by its third character such as "@1F@", has
// four, its closing at-sign three places after the opening one.
inline constexpr std::size_t LongestCode = 5;
inline constexpr std::size_t ColourCodeLength = 4;
inline constexpr std::size_t CloserPlace = ColourCodeLength - 1;

// A text that comes in pieces holds back at most the start of one code.
inline constexpr std::size_t MostHeldBack = LongestCode - 1;

// The hexadecimal digits by value, in the form the codes' tables use.
inline constexpr std::string_view HexDigits = "0123456789ABCDEF";

// The value of a hexadecimal digit in either case, or -1 for any other
// character. Only a to z are folded, so bytes above 127 are never digits.
constexpr std::int16_t HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<std::int16_t>(c - '0');
    if (c >= 'a' && c <= 'f')
        c = static_cast<char>(c - ('a' - 'A'));
    return c >= 'A' && c <= 'F' ? static_cast<std::int16_t>(c - 'A' + 10) : -1;
}

// Whether `c` is the letter `upper` in either case.
constexpr bool IsLetter(char c, char upper)
{
    return c == upper || c == upper + ('a' - 'A');
}

// Calls `visit` with the characters of every colour code closed by its
// third character, "@00@" to "@FF@", and with their two digits' values.
template <typename Visit>
constexpr void ForEachColourCode(Visit visit)
{
    for (int background = 0; background < 16; ++background)
        for (int foreground = 0; foreground < 16; ++foreground) {
            const char chars[LongestCode] = {AtSign, HexDigits[background], HexDigits[foreground], AtSign, 'x'};
            visit(chars, background, foreground);
        }
}

// Whether the code that starts at `at` may need characters past `end`: all
// but one closed by its third character, as @1F@ is.
constexpr bool CodeMayRunOn(const char* at, const char* end)
{
    auto left = static_cast<std::size_t>(end - at);
    return left < LongestCode && !(left >= ColourCodeLength && at[CloserPlace] == AtSign);
}

// The longest text that one code turns into: ESC[0;1;5;30;47m for the
// terminal's own colours; under --vga both colours in 24-bit colour, as in
// ESC[0;5;38;2;170;170;170;48;2;170;170;170m, or with --ice, which names a
// bright background instead of the 5, ESC[0;38;2;255;255;255;48;2;170;170;170m.
// Buffers are sized from these; the tables that hold the texts check them.
constexpr std::size_t LongestSequence(const Options& options)
{
    return options.Vga ? (options.Ice ? 38 : 40) : 14;
}

// What the options write around a text, at most: the PC's colours before
// it under --vga, and a reset after it under -u or --vga.
constexpr std::size_t FramingLength(const Options& options)
{
    return (options.Vga ? 32 : 0) + (options.Utf8 || options.Vga ? 4 : 0);
}

} // namespace at2ansi
