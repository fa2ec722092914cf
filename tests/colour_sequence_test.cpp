/*
 * Compares escape sequences, character for character, with the text expected for a foreground and
 * a background number. A sequence takes two calls in a fixed order: the foreground code starts it
 * in a SequenceText, then the background code finishes it into a PendingOutput, whose view the
 * tests read. Fixed examples come first, then a rule that spells out the expected text for every
 * combination, then two codes in a row.
 */
#include "lib/conversion/colour_sequence.hpp"

#include <gtest/gtest.h>

#include <string>

namespace at2ansi {
namespace {

std::string Sequence(std::int16_t foreground, std::int16_t background)
{
    PendingOutput pending;
    SequenceText sequence;
    StartForegroundCode(sequence, foreground);
    FinishBackgroundCode(sequence, background, pending);
    return std::string(pending.View());
}

TEST(ColourSequence, KnownSequences)
{
    struct Case {
        std::int16_t Foreground, Background;
        const char* Expected;
    };
    const Case cases[] = {
        {7, 0, "\x1b[0m"},                 // the terminal's defaults: the shortest
        {136, 7, "\x1b[0;1;5;30;47m"},     // bright, blinking, both colours: the longest
        {15, 0, "\x1b[0;1m"},
        {143, 1, "\x1b[0;1;5;44m"},
        {14, 1, "\x1b[0;1;33;44m"},
        {0, 0, "\x1b[0;30m"},
        {135, 0, "\x1b[0;5m"},
        {3, 6, "\x1b[0;36;43m"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sequence(c.Foreground, c.Background), c.Expected)
            << "foreground " << c.Foreground << ", background " << c.Background;
}

// PC colour numbers and ANSI colour digits differ by swapping bits 0 and 2.
int AnsiDigit(int pc)
{
    // 3 (binary 011) gives 2 | 4 | 0 = 6, and 6 gives 3 back; 0, 2, 5 and 7 stay as they are.
    return (pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2);
}

TEST(ColourSequence, EveryCombinationFollowsTheColourRule)
{
    for (int blink = 0; blink <= 1; ++blink)
        for (int foreground = 0; foreground < 16; ++foreground)
            for (int background = 0; background < 8; ++background) {
                std::string expected = "\x1b[0";
                if (foreground & 8)
                    expected += ";1";
                if (blink)
                    expected += ";5";
                // Colour 7 on background 0 is what the leading reset leaves, so neither gets a
                // parameter: 14 on 1 gives ";1", ";33" and ";44", while 7 on 0 adds nothing.
                if ((foreground & 7) != 7)
                    expected += ";3" + std::to_string(AnsiDigit(foreground & 7));
                if (background != 0)
                    expected += ";4" + std::to_string(AnsiDigit(background));
                expected += "m";
                std::int16_t index = static_cast<std::int16_t>(foreground + (blink ? BlinkOffset : 0));
                EXPECT_EQ(Sequence(index, static_cast<std::int16_t>(background)), expected);
            }
}

// Both objects are reused on purpose: the output must grow by the second sequence, while the
// SequenceText must carry over nothing, or ";1;5;30;47" would show up again.
TEST(ColourSequence, EachCodeStartsAfresh)
{
    PendingOutput pending;
    SequenceText sequence;
    StartForegroundCode(sequence, 136);
    FinishBackgroundCode(sequence, 7, pending);
    StartForegroundCode(sequence, 7);
    FinishBackgroundCode(sequence, 0, pending);
    EXPECT_EQ(pending.View(), "\x1b[0;1;5;30;47m\x1b[0m");
}

} // namespace
} // namespace at2ansi
