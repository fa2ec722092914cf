// The converter against the plain model, on many seeded random inputs that
// are rich in at-signs, digits, "L", "S" and Ctrl-Z, whole and in pieces.
#include "block_conversion.hpp"
#include "conversion_model.hpp"

#include <at2ansi/at2ansi.hpp>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace at2ansi::testing {
namespace {

std::string RandomInput(std::mt19937& random, std::size_t length)
{
    static const std::string alphabet = "@@@@@@0123456789abcdefABCDEFLlSsxZz \r\n\x1a\x80\xff";
    // Mostly without Ctrl-Z, or the input would end after a few characters.
    bool withCtrlZ = random() % 4 == 0;
    std::string text(length, ' ');
    for (char& c : text) {
        do
            c = alphabet[random() % alphabet.size()];
        while (c == '\x1a' && !withCtrlZ);
    }
    return text;
}

// The stream path, fed pieces of 1 to 9 characters or, now and then, of up
// to a few hundred, so that the bulk path takes part, with output blocks
// from tiny to just large enough for the bulk path, which then drains
// them every few dozen characters.
std::string ConvertThroughRandomPieces(std::string_view text, std::size_t blockSize, std::mt19937& random)
{
    const std::size_t outputBlockSizes[] = {7, 100, 576, 700};
    std::size_t most = random() % 2 ? 9 : 400;
    return ConvertThroughBlocks(text, blockSize, outputBlockSizes[random() % 4],
                                [&] { return std::size_t{1} + random() % most; });
}

TEST(Differential, WholeInputsMatchTheModel)
{
    std::mt19937 random(1);
    for (int round = 0; round < 20000; ++round) {
        std::string text = RandomInput(random, random() % 64);
        ASSERT_EQ(Convert(text), ModelConvert(text)) << "round " << round;
    }
}

TEST(Differential, LongInputsMatchTheModel)
{
    std::mt19937 random(2);
    for (int round = 0; round < 20; ++round) {
        std::string text = RandomInput(random, 100000 + random() % 50000);
        ASSERT_EQ(Convert(text), ModelConvert(text)) << "round " << round;
    }
}

TEST(Differential, LongStretchesOfPlainTextMatchTheModel)
{
    // Long enough to be handed to the output uncopied, between codes.
    std::mt19937 random(6);
    for (int round = 0; round < 10; ++round) {
        std::string text;
        for (int piece = 0; piece < 4; ++piece)
            text += RandomInput(random, random() % 100) + std::string(random() % 80000, 'p');
        ASSERT_EQ(Convert(text), ModelConvert(text)) << "round " << round;
        ASSERT_EQ(ConvertThroughBlocks(text, 128 * 1024, 128 * 1024, [] { return std::size_t{128 * 1024}; }),
                  ModelConvert(text))
            << "round " << round;
    }
}

TEST(Differential, InputInPiecesAndSmallBlocksMatchesTheModel)
{
    std::mt19937 random(3);
    for (int round = 0; round < 3000; ++round) {
        std::string text = RandomInput(random, random() % 1000);
        std::size_t blockSize = 1 + random() % 300;
        ASSERT_EQ(ConvertThroughRandomPieces(text, blockSize, random), ModelConvert(text))
            << "round " << round << ", blocks of " << blockSize;
    }
}

// Code-dense text as real screens have it, a colour code every few
// characters, so that most windows are clean (each at-sign opening or
// closing a colour code). With `flaws`, now and then a token that spoils
// its window: a code without digits, a lone or doubled at-sign, a clear,
// a five-character code, a code cut short, or a Ctrl-Z.
std::string CodeDenseInput(std::mt19937& random, std::size_t length, bool flaws)
{
    static const std::string digits = "0123456789abcdefABCDEF", plain = "ab xyz\r\n\x80\xdb";
    static const std::string spoilers[] = {"@1x@", "@", "@@", "@CLS@", "@12x@", "@1", "\x1a", "@Z1@"};
    std::string text;
    while (text.size() < length) {
        if (flaws && random() % 40 == 0)
            text += spoilers[random() % std::size(spoilers)];
        text += {'@', digits[random() % digits.size()], digits[random() % digits.size()], '@'};
        for (std::size_t run = random() % 9; run > 0; --run)
            text += plain[random() % plain.size()];
    }
    return text;
}

TEST(Differential, CodeDenseTextMatchesTheModel)
{
    const Options optionSets[] = {{}, {.Utf8 = true}, {.Vga = true}};
    std::mt19937 random(8);
    for (const Options& options : optionSets)
        for (int round = 0; round < 600; ++round) {
            std::string text = CodeDenseInput(random, random() % 3000, round % 2 == 1);
            std::string expected = ModelConvert(text, options);
            ASSERT_EQ(Convert(text, options), expected) << "round " << round;
            // Input blocks of any size cut windows at every place.
            std::size_t blockSize = 60 + random() % 400;
            ASSERT_EQ(ConvertThroughBlocks(text, blockSize, 2000, [&] { return std::size_t{1} + random() % 700; },
                                           options),
                      expected)
                << "round " << round << ", blocks of " << blockSize;
        }
}

// A window may end in the first characters of a code and hold no other:
// no colour has been set, so the options' closing reset must not follow.
TEST(Differential, CodesAtEachPlaceOfAWindowMatchTheModel)
{
    const Options optionSets[] = {{}, {.Utf8 = true}, {.Vga = true}};
    for (const Options& options : optionSets)
        for (const std::string code : {"@ZZ@", "@1F@", "@CLS@", "@@"})
            for (std::size_t offset = 0; offset < 130; ++offset) {
                std::string text = std::string(offset, 'p') + code + std::string(100, 'q');
                ASSERT_EQ(Convert(text, options), ModelConvert(text, options)) << text;
            }
}

// Converts through the public streaming form, cut at random places.
std::string ConvertInRandomPieces(std::string_view text, std::mt19937& random)
{
    Converter converter;
    std::string converted;
    while (!text.empty()) {
        std::size_t length = std::min<std::size_t>(text.size(), random() % 8);
        converter.ConvertPiece(text.substr(0, length), converted);
        text.remove_prefix(length);
    }
    converter.Finish(converted);
    return converted;
}

TEST(Differential, TextGivenInPiecesMatchesTheModel)
{
    std::mt19937 random(5);
    for (int round = 0; round < 5000; ++round) {
        std::string text = RandomInput(random, random() % 200);
        ASSERT_EQ(ConvertInRandomPieces(text, random), ModelConvert(text)) << "round " << round;
    }
}

TEST(Differential, CodesAcrossEveryBlockEdgeMatchTheModel)
{
    std::mt19937 random(4);
    const std::string codes[] = {"@1E@", "@12x@", "@CLS@", "@G1x@", "@ZZ@", "@1L@", "@@1F@", "@1", "@"};
    for (const std::string& code : codes)
        for (std::size_t offset = 0; offset < 12; ++offset) {
            std::string text = std::string(offset, 'p') + code + "tail" + code;
            ASSERT_EQ(ConvertThroughRandomPieces(text, 8, random), ModelConvert(text)) << text;
            for (std::size_t cut = 0; cut <= text.size(); ++cut) {
                Converter converter;
                std::string converted;
                converter.ConvertPiece(std::string_view(text).substr(0, cut), converted);
                converter.ConvertPiece(std::string_view(text).substr(cut), converted);
                converter.Finish(converted);
                ASSERT_EQ(converted, ModelConvert(text)) << text << " cut at " << cut;
            }
        }
}

} // namespace
} // namespace at2ansi::testing

namespace at2ansi::testing {
namespace {

TEST(Differential, EveryOptionMatchesTheModel)
{
    const Options optionSets[] = {{.Utf8 = true}, {.Vga = true}, {.Utf8 = true, .Vga = true}};
    // Output blocks from tiny to just large enough for the bulk path with
    // the widest texts, and a little more.
    const std::size_t outputBlockSizes[] = {7, 700, 1664, 2000};
    std::mt19937 random(7);
    for (const Options& options : optionSets)
        for (int round = 0; round < 1500; ++round) {
            std::string text = RandomInput(random, random() % (round % 10 ? 300 : 5000));
            std::string expected = ModelConvert(text, options);
            ASSERT_EQ(Convert(text, options), expected) << "round " << round;
            std::size_t most = random() % 2 ? 9 : 400;
            ASSERT_EQ(ConvertThroughBlocks(text, 1 + random() % 500, outputBlockSizes[random() % 4],
                                           [&] { return std::size_t{1} + random() % most; }, options),
                      expected)
                << "round " << round;
            Converter converter(options);
            std::string converted;
            for (std::string_view rest = text; !rest.empty();) {
                std::size_t length = std::min<std::size_t>(rest.size(), random() % 8);
                converter.ConvertPiece(rest.substr(0, length), converted);
                rest.remove_prefix(length);
            }
            converter.Finish(converted);
            ASSERT_EQ(converted, expected) << "round " << round;
        }
}

} // namespace
} // namespace at2ansi::testing
