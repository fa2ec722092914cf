// UTF-8, written and checked one way wherever it is met: code page 437's
// characters written in it, and names and titles checked for it and for
// the characters they may not show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace at2ansi {

// A character's UTF-8 form. Code page 437's characters all lie below
// U+10000, so three bytes hold any of them.
struct Utf8Form {
    char Bytes[3];
    std::uint8_t Length;
};

// The UTF-8 form of `c`, which lies below U+10000.
constexpr Utf8Form Utf8FormOf(char32_t c)
{
    auto byte = [](char32_t value) { return static_cast<char>(value); };
    if (c < 0x80)
        return {{byte(c)}, 1};
    if (c < 0x800)
        return {{byte(0xC0 | c >> 6), byte(0x80 | (c & 0x3F))}, 2};
    return {{byte(0xE0 | c >> 12), byte(0x80 | (c >> 6 & 0x3F)), byte(0x80 | (c & 0x3F))}, 3};
}

// What the first byte of a UTF-8 character says of it: its length, 1 to 4,
// or 0 where no character starts so, and the range of the byte after it,
// which depends on the lead.
struct Utf8Lead {
    std::size_t Length;
    unsigned Low, High;
};

constexpr Utf8Lead Utf8LeadOf(unsigned char lead)
{
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    return {length, low, high};
}

// The length, 1 to 4, of the UTF-8 character that starts `text`, or 0 where
// none does: a stray or missing continuation byte, an overlong form, a
// surrogate or a value past U+10FFFF.
constexpr std::size_t Utf8Length(std::string_view text)
{
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    Utf8Lead lead = Utf8LeadOf(byte(0));
    if (lead.Length <= 1)
        return lead.Length;
    if (text.size() < lead.Length)
        return 0;
    if (byte(1) < lead.Low || byte(1) > lead.High)
        return 0;
    for (std::size_t at = 2; at < lead.Length; ++at)
        if (byte(at) < 0x80 || byte(at) > 0xBF)
            return 0;
    return lead.Length;
}

// The character that starts `text`, whose length Utf8Length has given.
constexpr char32_t Utf8Character(std::string_view text, std::size_t length)
{
    auto lead = static_cast<unsigned char>(text[0]);
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t at = 1; at < length; ++at)
        c = c << 6 | (static_cast<unsigned char>(text[at]) & 0x3F);
    return c;
}

// Whether a character is a control: C0, DEL or C1 (U+0080 to U+009F),
// which a terminal may act on instead of showing.
constexpr bool IsControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Whether a character is one that Unicode keeps out of text for good:
// U+FDD0 to U+FDEF, and the last two of every plane.
constexpr bool IsNonCharacter(char32_t c)
{
    return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

static_assert(Utf8Length("\xE2\x98\xBA") == 3 && Utf8Character("\xE2\x98\xBA", 3) == 0x263A);
static_assert(Utf8Length("\xC0\x80") == 0 && Utf8Length("\xED\xA0\x80") == 0 && Utf8Length("\xF4\x90\x80\x80") == 0);

} // namespace at2ansi
