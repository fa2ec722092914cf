// SAUCE records beyond reading and writing them (at2ansi.hpp): what the
// command shows of one, takes from one, and puts into one.
#pragma once

#include <at2ansi/at2ansi.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace at2ansi {

// The sizes of the text fields in the record.
inline constexpr std::size_t SauceTitleSize = sizeof Sauce::Title - 1;
inline constexpr std::size_t SauceAuthorSize = sizeof Sauce::Author - 1;
inline constexpr std::size_t SauceGroupSize = sizeof Sauce::Group - 1;

inline constexpr std::uint8_t SauceCharacterData = 1;
inline constexpr std::uint8_t SauceAsciiFile = 0;
inline constexpr std::uint8_t SauceAnsiFile = 1;
inline constexpr std::uint8_t SauceIceColours = 1;

struct SauceWidth {
    int Columns = 80;
    bool Narrowed = false; // the record asked for more than WidestScreen
};

// The width a record gives a character screen (data type character, file
// type ASCII, ANSi or ANSiMation), 0 meaning 80 and a width above
// WidestScreen taken as that; none for other kinds.
std::optional<SauceWidth> WidthOf(const Sauce& record);

// Text of the record in UTF-8, each byte as the character that -u writes
// for it.
std::string Utf8FromCp437(std::string_view cp437);

// `text` in code page 437, or none when it is not UTF-8 or holds a
// character that has no form there (control characters included: in a
// record they are garbage).
std::optional<std::string> Cp437FromUtf8(std::string_view text);

// Copies `text` into a text field, which ends with a NUL. False, leaving the
// field as it was, when it is longer than the field holds.
template <std::size_t Size>
bool SetSauceText(char (&field)[Size], std::string_view text)
{
    if (text.size() >= Size)
        return false;
    text.copy(field, text.size());
    field[text.size()] = '\0';
    return true;
}

} // namespace at2ansi
