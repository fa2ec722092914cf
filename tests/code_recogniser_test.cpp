#include <at2ansi/at2ansi.hpp>

#include <gtest/gtest.h>

#include <string>

namespace at2ansi {
namespace {

struct Case {
    std::string Input;
    std::string Expected;
};

void ExpectConversions(const std::vector<Case>& cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(Convert(c.Input), c.Expected) << "input: " << c.Input;
}

TEST(CodeRecogniser, ColourCodes)
{
    ExpectConversions({
        {"@0F@", "\x1b[0;1m"},
        {"@1E@", "\x1b[0;1;33;44m"},
        {"@07@", "\x1b[0m"},
        {"@9F@", "\x1b[0;1;5;44m"},     // a bright background blinks
        {"@4a@", "\x1b[0;1;32;41m"},    // digits in lower case
        {"@fe@", "\x1b[0;1;5;33;47m"},
        {"@12x@", "\x1b[0;32;44m"},     // the five-character form drops its third character
        {"A@1E@B", "A\x1b[0;1;33;44mB"},
    });
}

TEST(CodeRecogniser, ClearScreen)
{
    ExpectConversions({
        {"@CLS@", "\x1b[2J"},
        {"@0ls@", "\x1b[2J"},
        {"@fLs@", "\x1b[2J"},
        {"@CLSx", "@CLSx"},             // not closed: ordinary text
    });
}

TEST(CodeRecogniser, OrdinaryTextPassesThrough)
{
    ExpectConversions({
        {"@ZZ@", "@ZZ@"},
        {"@zz@", "@zz@"},               // letters keep their case
        {"@G1x@", "@G1x"},              // the closing at-sign is dropped
        {"@Hello", "@Hello"},
        {"@10 each", "@10 each"},
        {"@@1F@", "@@1F"},              // the second at-sign is read as the first digit
        {"@G1x@1F@", "@G1x1F@"},        // a consumed at-sign never starts a new code
        {"@1L@", "@1L@"},               // an "L" without its "S" still passes through
        {"@1Lx@", "@1Lx"},
        {"@\xc3\xa9" "1@", "@\xc3\xa9" "1"}, // bytes above 127 are never folded or digits
    });
}

TEST(CodeRecogniser, TheEndOfTheInputAddsNothing)
{
    ExpectConversions({
        {"@1", "@1"},
        {"mail me @", "mail me @"},
        {"@CL", "@CL"},
        {"@CLS", "@CLS"},
        {"@1F", "@1F"},
        {"@1Fx", "@1Fx"},
    });
}

TEST(CodeRecogniser, CtrlZInsideACodeIsAnOrdinaryCharacter)
{
    ExpectConversions({
        {std::string("@1\x1a@rest"), std::string("@1\x1a@rest")},
        {std::string("@\x1a\x1a\x1a\x1a" "ab"), std::string("@\x1a\x1a\x1a\x1a" "ab")},
        {std::string("@12\x1a@x"), std::string("\x1b[0;32;44mx")},
    });
}

} // namespace
} // namespace at2ansi
