#include "lib/conversion/at_sign_codes.hpp"

#include <gtest/gtest.h>

#include <string>

namespace at2ansi {
namespace {

DecodedCode Decode(std::string text)
{
    text.resize(LongestCode, CtrlZ); // as a read past the end yields
    char chars[LongestCode];
    text.copy(chars, LongestCode);
    return DecodeCode(chars);
}

TEST(AtSignCodes, DecodesWhatEachCodeMeans)
{
    struct Case {
        const char* Text;
        CodeKind Kind;
        ColourCode Colours;
    };
    const Case cases[] = {
        {"@1F@", CodeKind::Colour, {1, 15}},
        {"@07@", CodeKind::Colour, {0, 7}},
        {"@9f@", CodeKind::Colour, {1, 143}},    // a bright background blinks on its dark form
        {"@F0@", CodeKind::Colour, {7, 128}},
        {"@12x@", CodeKind::Colour, {1, 2}},     // the third character is dropped
        {"@CLS@", CodeKind::ClearScreen, {}},
        {"@cls@", CodeKind::ClearScreen, {}},
        {"@0LS@", CodeKind::ClearScreen, {}},
        {"@CL@", CodeKind::FourCharacters, {}},  // no code: it passes, but for its closing at-sign
        {"@1G@", CodeKind::FourCharacters, {}},
        {"@G1@", CodeKind::FourCharacters, {}},
        {"@1Gx@", CodeKind::FourCharacters, {}},
        {"@12xy", CodeKind::FiveCharacters, {}}, // unclosed: all five pass
        {"@1", CodeKind::FiveCharacters, {}},    // cut short by the end
        {"@1F", CodeKind::FiveCharacters, {}},
    };
    for (const Case& c : cases) {
        DecodedCode decoded = Decode(c.Text);
        EXPECT_EQ(decoded.Kind, c.Kind) << c.Text;
        if (c.Kind == CodeKind::Colour) {
            EXPECT_EQ(decoded.Colours.BackgroundIndex, c.Colours.BackgroundIndex) << c.Text;
            EXPECT_EQ(decoded.Colours.ForegroundIndex, c.Colours.ForegroundIndex) << c.Text;
        }
    }
}

// The layout's short way to a colour code's colours agrees with the decoder
// on every pair of bytes between two at-signs.
TEST(AtSignCodes, TheDigitPairLookUpAgreesWithTheDecoder)
{
    for (int first = 0; first < 256; ++first)
        for (int second = 0; second < 256; ++second) {
            const char chars[LongestCode] = {AtSign, static_cast<char>(first), static_cast<char>(second), AtSign, 'x'};
            DecodedCode decoded = DecodeCode(chars);
            ColourCode colours{};
            bool digits = DecodeDigitPair(chars, colours);
            ASSERT_EQ(digits, HexDigitValue(chars[1]) >= 0 && HexDigitValue(chars[2]) >= 0) << first << "," << second;
            if (!digits)
                continue;
            ASSERT_EQ(decoded.Kind, CodeKind::Colour) << first << "," << second;
            ASSERT_EQ(colours.BackgroundIndex, decoded.Colours.BackgroundIndex) << first << "," << second;
            ASSERT_EQ(colours.ForegroundIndex, decoded.Colours.ForegroundIndex) << first << "," << second;
        }
}

} // namespace
} // namespace at2ansi
