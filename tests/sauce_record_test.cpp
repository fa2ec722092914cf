// The command's part in SAUCE records: the end of a pipe kept whatever the
// sizes of its reads, the rows a text fills, the width a screen takes, and
// the record that --sauce makes of the input's.
#include "command/sauce_record.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace at2ansi {
namespace {

// A source that hands out `text` in reads of the sizes given, in turn.
struct PiecesSource {
    std::string Text;
    std::vector<std::size_t> Sizes;
    std::size_t At = 0, Turn = 0;
};

long ReadPieces(void* context, char* block, std::size_t capacity, int&)
{
    auto& source = *static_cast<PiecesSource*>(context);
    std::size_t size = std::min({source.Sizes[source.Turn++ % source.Sizes.size()], capacity,
                                 source.Text.size() - source.At});
    source.Text.copy(block, size, source.At);
    source.At += size;
    return static_cast<long>(size);
}

TEST(TailKeeper, KeepsTheLastBytesWhateverTheReads)
{
    const std::vector<std::size_t> sizes[] = {
        {1}, {7, 300}, {MostSauceBytes - 1}, {MostSauceBytes}, {MostSauceBytes + 1}, {40000, 3}, {5000, 9000, 1},
    };
    for (std::size_t total : {0, 100, 20000, 100000}) {
        std::string text;
        for (std::size_t i = 0; i < total; ++i)
            text += static_cast<char>(i * 7919 % 251);
        for (const auto& reads : sizes) {
            PiecesSource pieces{text, reads};
            static TailKeeper keeper;
            keeper = TailKeeper{{ReadPieces, &pieces}};
            static char block[64 * 1024];
            FailureLatch latch;
            InputStream input = SourceInput(KeepingTail(keeper), block, sizeof block, latch);
            ReadRestOfInput(input);
            std::size_t kept = std::min(total, MostSauceBytes);
            // Compared whole, as a mismatch of many bytes would print them all.
            EXPECT_TRUE(KeptTail(keeper) == std::string_view(text).substr(total - kept))
                << total << " bytes in reads of " << reads[0] << ": kept " << KeptTail(keeper).size();
        }
    }
}

std::uint64_t RowsOf(std::string_view text, int width)
{
    static RowCounter counter;
    StartRowCounter(counter, width);
    for (char c : text)
        PutByte(counter.Shown, static_cast<unsigned char>(c));
    return CountedRows(counter);
}

TEST(RowCounter, CountsTheRowsATextFills)
{
    EXPECT_EQ(RowsOf("", 80), 0u);
    EXPECT_EQ(RowsOf("one\r\ntwo", 80), 2u);
    EXPECT_EQ(RowsOf("one\r\ntwo\r\n", 80), 2u);       // the cursor on a new row fills none
    EXPECT_EQ(RowsOf(std::string(80, 'x'), 80), 1u);    // a full row leaves the cursor below it
    EXPECT_EQ(RowsOf(std::string(81, 'x'), 80), 2u);
    EXPECT_EQ(RowsOf(std::string(300, 'x'), 132), 3u);
    EXPECT_EQ(RowsOf("\x1b[1;44mcolour\x1b[0m\r\n\r\n\r\nlast", 80), 4u);
    EXPECT_EQ(RowsOf("a\r\nb\x1b[2Jc", 80), 3u);      // a clear starts the next screen below
    EXPECT_EQ(RowsOf(std::string(60 * 26, 'y'), 60), 26u); // past the window's 25 rows
    for (int feeds : {20, 24, 30, 100})
        EXPECT_EQ(RowsOf("x" + std::string(feeds, '\n'), 80), 1u) << feeds << " line feeds";
}

Sauce CharacterScreen(std::uint16_t width, std::uint8_t flags = 0)
{
    Sauce record;
    record.TInfo1 = width;
    record.TInfo2 = 50;
    record.Flags = flags;
    return record;
}

TEST(ScreenWidth, IsTheOptionsThenTheRecordsThen80)
{
    bool narrowed = true;
    Options options;
    EXPECT_EQ(ScreenWidth(nullptr, options, narrowed), 80);
    EXPECT_FALSE(narrowed);
    Sauce wide = CharacterScreen(132), widest = CharacterScreen(5000), zero = CharacterScreen(0);
    EXPECT_EQ(ScreenWidth(&wide, options, narrowed), 132);
    EXPECT_EQ(ScreenWidth(&zero, options, narrowed), 80);
    EXPECT_EQ(ScreenWidth(&widest, options, narrowed), 1000);
    EXPECT_TRUE(narrowed);
    Sauce binary = wide;
    binary.DataType = 5;
    EXPECT_EQ(ScreenWidth(&binary, options, narrowed), 80);
    options.Width = 40;
    EXPECT_EQ(ScreenWidth(&widest, options, narrowed), 40);
    EXPECT_FALSE(narrowed);
}

TEST(OutputRecord, MakesTheInputsRecordTrueOfTheOutput)
{
    Sauce input = CharacterScreen(132, 0x12);
    SetSauceText(input.Title, "Title");
    SetSauceText(input.Author, "Author");
    SetSauceText(input.Date, "19960101");
    SetSauceText(input.Font, "IBM VGA50");
    input.FileType = 2;
    input.TInfo3 = 7;
    input.CommentLines = 1;
    input.CommentCount = 9;
    SetSauceText(input.Comments[0], "kept");

    Sauce made = OutputRecord(&input, {}, {1234, 132, 3, true}, "20261224");
    EXPECT_STREQ(made.Title, "Title");
    EXPECT_STREQ(made.Date, "19960101");
    EXPECT_EQ(made.FileSize, 1234u);
    EXPECT_EQ(made.DataType, 1);
    EXPECT_EQ(made.FileType, 1);
    EXPECT_EQ(made.TInfo1, 132);
    EXPECT_EQ(made.TInfo2, 3);
    EXPECT_EQ(made.TInfo3, 0);
    EXPECT_EQ(made.Flags, 0x13);
    EXPECT_STREQ(made.Font, "IBM VGA50");
    EXPECT_EQ(made.CommentLines, 1);
    EXPECT_EQ(made.CommentCount, 1);
    EXPECT_STREQ(made.Comments[0], "kept");

    // Rows not counted at the record's width leave its own; given fields win.
    made = OutputRecord(&input, {"New", std::nullopt, ""}, {1234, 132, std::nullopt, false}, "20261224");
    EXPECT_EQ(made.TInfo2, 50);
    EXPECT_EQ(made.Flags, 0x12);
    EXPECT_STREQ(made.Title, "New");
    EXPECT_STREQ(made.Author, "Author");
    EXPECT_STREQ(made.Group, "");

    // Without a record, or with one of another kind: today's, in the VGA font.
    Sauce binary = input;
    binary.DataType = 5;
    for (const Sauce* from : {static_cast<const Sauce*>(nullptr), static_cast<const Sauce*>(&binary)}) {
        made = OutputRecord(from, {}, {10, 80, 1, false}, "20261224");
        EXPECT_STREQ(made.Font, "IBM VGA");
        EXPECT_EQ(made.Flags, 0);
        EXPECT_EQ(made.TInfo2, 1);
    }
    EXPECT_STREQ(made.Date, "19960101");
    EXPECT_STREQ(OutputRecord(nullptr, {}, {}, "20261224").Date, "20261224");
}

} // namespace
} // namespace at2ansi
