// The public header alone, as a program that embeds at2ansi uses it.
#include <at2ansi/at2ansi.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string ConvertPieces(const std::vector<std::string>& pieces)
{
    at2ansi::Converter converter;
    std::string converted;
    for (const std::string& piece : pieces)
        converter.ConvertPiece(piece, converted);
    converter.Finish(converted);
    return converted;
}

TEST(Library, PiecesConvertLikeTheWholeText)
{
    struct Case {
        std::vector<std::string> Pieces;
        std::string Expected;
    };
    const Case cases[] = {
        {{"@1", "F@x"}, "\x1b[0;1;44mx"},
        {{"@", "1", "", "F", "@"}, "\x1b[0;1;44m"},
        {{"ab@1Fx", "@cd"}, "ab\x1b[0;1;44mcd"},
        {{"@C", "LS@", "@1"}, "\x1b[2J@1"},     // the unfinished code at the end stays as it is
        {{"@@", "1F@"}, "@@1F"},
        {{"done\x1a", "@1F@ ignored"}, "done"}, // a Ctrl-Z ends the text for good
        {{"@1\x1a", "@", "after"}, "@1\x1a@after"}, // inside a code it is an ordinary character
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertPieces(c.Pieces), c.Expected);
}

TEST(Library, AStreamTakesPiecesOfAnySize)
{
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "@" + std::string(1, "0123456789ABCDEF"[i % 16]) + "E@text ";
    for (std::size_t size : {1, 3, 4, 5, 4096, 100000}) {
        std::vector<std::string> pieces;
        for (std::size_t at = 0; at < text.size(); at += size)
            pieces.push_back(text.substr(at, size));
        EXPECT_EQ(ConvertPieces(pieces), at2ansi::Convert(text)) << "pieces of " << size;
    }
}

} // namespace
