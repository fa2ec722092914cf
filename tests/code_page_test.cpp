// The code page 437 table held against the system's own converter, glibc's
// iconv, for every byte above 127, both ways.
#include "lib/conversion/code_page.hpp"
#include "lib/conversion/utf8.hpp"

#include <at2ansi/at2ansi.hpp>

#include <gtest/gtest.h>

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

namespace at2ansi {
namespace {

std::string ByIconv(char byte)
{
    iconv_t convert = iconv_open("UTF-8", "CP437");
    EXPECT_NE(convert, reinterpret_cast<iconv_t>(-1)) << "iconv has no CP437";
    char in[1] = {byte}, out[8];
    char *from = in, *to = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    EXPECT_NE(iconv(convert, &from, &inLeft, &to, &outLeft), static_cast<std::size_t>(-1));
    iconv_close(convert);
    return std::string(out, sizeof out - outLeft);
}

TEST(CodePage, EveryUpperByteIsItsCp437CharacterInUtf8)
{
    for (int byte = 128; byte < 256; ++byte) {
        std::string text(1, static_cast<char>(byte));
        EXPECT_EQ(Convert(text, {.Utf8 = true}), ByIconv(text[0])) << "byte " << byte;
    }
}

TEST(CodePage, TheLowerHalfAndTheDefaultOutputStayAsTheyAre)
{
    std::string lower, upper;
    for (int byte = 0; byte < 128; ++byte)
        if (byte != '@' && byte != 26)
            lower += static_cast<char>(byte);
    for (int byte = 128; byte < 256; ++byte)
        upper += static_cast<char>(byte);
    EXPECT_EQ(Convert(lower, {.Utf8 = true}), lower);
    EXPECT_EQ(Convert(upper), upper);
    // Also inside what passes through: a code that is none.
    EXPECT_EQ(Convert("@\xdb\xb0x@", {.Utf8 = true}), "@\u2588\u2591x");
}

struct Decoded {
    std::string Bytes;
    std::optional<Cp437Decoder::Unmapped> FirstUnmapped;
};

// The code page 437 bytes of UTF-8 text read `piece` bytes at a time.
Decoded Decode(std::string_view text, std::size_t piece = 4096)
{
    Cp437Decoder decoder;
    Decoded decoded;
    std::string out(piece + 1, '\0');
    for (std::size_t at = 0; at < text.size(); at += piece) {
        std::string_view part = text.substr(at, piece);
        decoded.Bytes.append(out.data(), Cp437FromUtf8(decoder, part.data(), part.size(), out.data()));
    }
    decoded.Bytes.append(out.data(), FinishCp437FromUtf8(decoder, out.data()));
    decoded.FirstUnmapped = decoder.FirstUnmapped;
    return decoded;
}

TEST(CodePage, EveryUpperByteComesBackFromIconvsUtf8)
{
    for (int byte = 128; byte < 256; ++byte) {
        Decoded decoded = Decode("<" + ByIconv(static_cast<char>(byte)) + ">");
        EXPECT_EQ(decoded.Bytes, "<" + std::string(1, static_cast<char>(byte)) + ">") << "byte " << byte;
        EXPECT_FALSE(decoded.FirstUnmapped) << "byte " << byte;
    }
}

TEST(CodePage, Utf8ReadsBackAsTheScreenPlaysIt)
{
    const char32_t none = 0;
    struct Case {
        std::string_view Text;
        std::string_view Bytes;
        char32_t Unmapped; // the first, or none
        std::uint64_t Line, Column;
    };
    const Case cases[] = {
        // ASCII, ESC and the control characters pass as they are.
        {"Ab\x1b[1;31m\r\n\t\b\x01\x1a\x7f", "Ab\x1b[1;31m\r\n\t\b\x01\x1a\x7f", none, 0, 0},
        {"\u2554\u2550\u2557\u2591\u2588 \u00e9\u00a0", "\xc9\xcd\xbb\xb0\xdb \x82\xff", none, 0, 0},
        // The glyphs the screen draws for control characters come back as them...
        {"\u263a\u263b\u2022\u2642\u263c\u25ba\u221f\u25bc\u2302", "\x01\x02\x07\x0b\x0f\x10\x1c\x1f\x7f", none,
         0, 0},
        // ...but not those of the ones it acts on: BS, TAB, LF, CR, Ctrl-Z and ESC.
        {"a\u25d8\u25cb\u25d9\u266a\u2192\u2190", "a??????", 0x25D8, 1, 2},
        // A character with no form, the first named with its place.
        {"ab\r\ncd\n \u2502\u2500\u20ac\u2603", "ab\r\ncd\n \xb3\xc4??", 0x20AC, 3, 4},
        {"\xf0\x9f\x98\x80x", "?x", 0x1F600, 1, 1},
        // Bytes that are not UTF-8: each longest start of a character is one '?'.
        {"a\x80" "b", "a?b", 0xFFFD, 1, 2},
        {"\xc3(", "?(", 0xFFFD, 1, 1},
        {"\xe2\x96" "A\xe2\x96", "?A?", 0xFFFD, 1, 1},
        {"\xed\xa0\x80", "???", 0xFFFD, 1, 1}, // a surrogate
        {"\xc0\xaf\xf5\x80", "????", 0xFFFD, 1, 1}, // an overlong form, a lead past U+10FFFF
        {"\xe2\x96\x88\xe2\x96\xe2\x96\x88", "\xdb?\xdb", 0xFFFD, 1, 2},
        // A byte order mark is dropped at the start, and nowhere else.
        {"\xef\xbb\xbf\u2588", "\xdb", none, 0, 0},
        {"a\xef\xbb\xbf", "a?", 0xFEFF, 1, 2},
        {"\xef\xbb\xbf\xef\xbb\xbf", "?", 0xFEFF, 1, 1},
    };
    for (const Case& c : cases) {
        const std::string text(c.Text);
        Decoded whole = Decode(text);
        EXPECT_EQ(whole.Bytes, c.Bytes) << testing::PrintToString(text);
        ASSERT_EQ(whole.FirstUnmapped.has_value(), c.Unmapped != none) << testing::PrintToString(text);
        if (whole.FirstUnmapped) {
            EXPECT_EQ(whole.FirstUnmapped->Character, c.Unmapped) << testing::PrintToString(text);
            EXPECT_EQ(whole.FirstUnmapped->Line, c.Line) << testing::PrintToString(text);
            EXPECT_EQ(whole.FirstUnmapped->Column, c.Column) << testing::PrintToString(text);
        }
        for (std::size_t piece = 1; piece < text.size(); ++piece) {
            Decoded pieces = Decode(text, piece);
            EXPECT_EQ(pieces.Bytes, whole.Bytes) << testing::PrintToString(text) << " in pieces of " << piece;
            EXPECT_EQ(pieces.FirstUnmapped.has_value(), whole.FirstUnmapped.has_value());
            if (pieces.FirstUnmapped && whole.FirstUnmapped) {
                EXPECT_EQ(pieces.FirstUnmapped->Line, whole.FirstUnmapped->Line);
                EXPECT_EQ(pieces.FirstUnmapped->Column, whole.FirstUnmapped->Column);
            }
        }
    }
}

TEST(CodePage, TheGlyphsOfTheScreenComeBackInPiecesOfEverySize)
{
    // Every byte the screen draws, as -w -u writes it, long enough that the
    // ASCII runs are read a word at a time.
    std::string text, bytes;
    for (int round = 0; round < 3; ++round)
        for (int byte = 1; byte < 256; ++byte) {
            if (byte == 8 || byte == 9 || byte == 10 || byte == 13 || byte == 26 || byte == 27)
                continue;
            bytes += static_cast<char>(byte);
            Utf8Form form = Utf8FormOf(PcGlyph(static_cast<unsigned char>(byte)));
            text.append(form.Bytes, form.Length);
        }
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{64},
                              std::size_t{4096}})
        EXPECT_EQ(Decode(text, piece).Bytes, bytes) << "pieces of " << piece;
}

} // namespace
} // namespace at2ansi
