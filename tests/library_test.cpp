// The public header alone, as a program that embeds at2ansi uses it.
#include <at2ansi/at2ansi.hpp>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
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

namespace {

TEST(Library, ASinkTakesTheSameBytesAsAString)
{
    const std::string text = "@1Fx@one @CLS@ two @1";
    at2ansi::Converter converter;
    std::vector<std::string> stretches;
    auto sink = [&](std::string_view stretch) { stretches.emplace_back(stretch); };
    for (std::size_t at = 0; at < text.size(); at += 3)
        converter.ConvertPiece(std::string_view(text).substr(at, 3), sink);
    converter.Finish(sink);
    std::string joined;
    for (const std::string& stretch : stretches)
        joined += stretch;
    EXPECT_EQ(joined, at2ansi::Convert(text));
}

std::string Collected;

void Collect(std::string_view stretch)
{
    Collected += stretch;
}

struct ConstCollector {
    std::string* Into;
    void operator()(std::string_view stretch) const { *Into += stretch; }
};

// Every kind of callable the header promises: a function by name, a
// pointer to one, a const function object and a moved-from temporary.
TEST(Library, AnyCallableServesAsASink)
{
    const std::string text = "@1F@one @1";
    at2ansi::Converter converter;
    Collected.clear();
    converter.ConvertPiece(text, Collect);
    converter.Finish(Collect);
    EXPECT_EQ(Collected, at2ansi::Convert(text));

    Collected.clear();
    void (*pointer)(std::string_view) = Collect;
    converter.ConvertPiece(text, pointer);
    converter.Finish(pointer);
    EXPECT_EQ(Collected, at2ansi::Convert(text));

    std::string into;
    const ConstCollector collector{&into};
    converter.ConvertPiece(text, collector);
    converter.Finish(ConstCollector{&into});
    EXPECT_EQ(into, at2ansi::Convert(text));
}

// The state lies behind a pointer of its own: a moved converter goes on
// with the text where the one it came from had got to.
TEST(Library, AMovedConverterGoesOnWithItsText)
{
    at2ansi::Converter first;
    std::string converted;
    first.ConvertPiece("a@1", converted);
    at2ansi::Converter second = std::move(first);
    second.ConvertPiece("F@b", converted);
    second.Finish(converted);
    EXPECT_EQ(converted, at2ansi::Convert("a@1F@b"));
}

TEST(Library, ACodeClosedAtTheEndOfAPieceIsConvertedAtOnce)
{
    at2ansi::Converter converter;
    std::string converted;
    converter.ConvertPiece("text @1F@", converted);
    EXPECT_EQ(converted, "text \x1b[0;1;44m");
    converter.ConvertPiece("@1Fx", converted); // may yet be closed by the next piece
    EXPECT_EQ(converted, "text \x1b[0;1;44m");
    converter.ConvertPiece("@", converted);
    EXPECT_EQ(converted, "text \x1b[0;1;44m\x1b[0;1;44m");
}

TEST(Library, AFinishedConverterStartsANewText)
{
    at2ansi::Converter converter;
    std::string first, second, third;
    converter.ConvertPiece("@1F@a@0", first);
    converter.Finish(first);
    converter.ConvertPiece("@07@b\x1a" "c", second); // ends at the Ctrl-Z
    converter.Finish(second);
    converter.ConvertPiece("@CLS@d", third);
    converter.Finish(third);
    EXPECT_EQ(first, "\x1b[0;1;44ma@0");
    EXPECT_EQ(second, "\x1b[0mb");
    EXPECT_EQ(third, "\x1b[2Jd");
}

TEST(Library, APieceMayLieInTheConvertedText)
{
    const std::string original = "@1F@ from the output itself, long enough to be moved as it grows "
                                 + std::string(200, '.');
    std::string converted = original;
    converted.shrink_to_fit();
    at2ansi::Converter converter;
    converter.ConvertPiece(converted, converted);
    converter.Finish(converted);
    EXPECT_EQ(converted, original + at2ansi::Convert(original));
}

// Throws on the call given, then takes everything.
struct ThrowingSink {
    std::string* Text;
    int ThrowOn;
    int Calls = 0;

    void operator()(std::string_view stretch)
    {
        if (++Calls == ThrowOn)
            throw std::runtime_error("the sink is full");
        Text->append(stretch);
    }
};

TEST(Library, ASinkThatThrowsLeavesTheConverterAsItWas)
{
    // Long enough for the converted text to come in several stretches.
    std::string piece;
    for (int i = 0; i < 3000; ++i)
        piece += "@1E@line " + std::to_string(i) + " ";
    piece += "@4";
    for (int throwOn : {1, 2}) {
        at2ansi::Converter converter;
        std::string taken;
        converter.ConvertPiece("@7", taken);
        EXPECT_THROW(converter.ConvertPiece(piece, ThrowingSink{&taken, throwOn}), std::runtime_error);
        std::string retried;
        converter.ConvertPiece(piece, retried);
        converter.Finish(retried);
        EXPECT_EQ(retried, at2ansi::Convert("@7" + piece)) << "thrown on call " << throwOn;
    }
}

} // namespace
