// The record that ends a converted text: the rows a text fills, the width
// a screen takes, the fields given, and the record made of the input's.
#include "lib/sauce/output_record.hpp"

#include <gtest/gtest.h>

#include <string>

namespace at2ansi {
namespace {

// The counter is static and keeps its state from one call to the next, so StartRowCounter has to
// run before the first byte or the rows of an earlier text would be added.
std::uint64_t RowsOf(std::string_view text, int width)
{
    static RowCounter counter;
    StartRowCounter(counter, width);
    for (char c : text)
        PutByte(counter.PcScreen, static_cast<unsigned char>(c));
    return CountedRows(counter);
}

TEST(RowCounter, CountsTheRowsATextFills)
{
    // A row counts once something is put on it or below it. 300 characters at width 132 fill 132,
    // 132 and 36 columns, which makes 3 rows, and the two empty rows between "colour" and "last"
    // count because text follows them.
    EXPECT_EQ(RowsOf("", 80), 0u);
    EXPECT_EQ(RowsOf("one\r\ntwo", 80), 2u);
    EXPECT_EQ(RowsOf("one\r\ntwo\r\n", 80), 2u);       // the cursor on a new row fills none
    EXPECT_EQ(RowsOf(std::string(80, 'x'), 80), 1u);    // a full row leaves the cursor below it
    EXPECT_EQ(RowsOf(std::string(81, 'x'), 80), 2u);
    EXPECT_EQ(RowsOf(std::string(300, 'x'), 132), 3u);
    EXPECT_EQ(RowsOf("\x1b[1;44mcolour\x1b[0m\r\n\r\n\r\nlast", 80), 4u);
    EXPECT_EQ(RowsOf("a\r\nb\x1b[2Jc", 80), 3u);      // a clear starts the next screen below
    EXPECT_EQ(RowsOf(std::string(60 * 26, 'y'), 60), 26u); // past the window's 25 rows
    // Line feeds only move the cursor, so one character followed by them fills one row, even where
    // 30 or 100 of them run past the 25 rows of the window.
    for (int feeds : {20, 24, 30, 100})
        EXPECT_EQ(RowsOf("x" + std::string(feeds, '\n'), 80), 1u) << feeds << " line feeds";
}

std::size_t TakeAll(void*, const char*, std::size_t size, int&)
{
    return size;
}

// A counting sink plays what it takes as PutByte would, whatever the writes.
TEST(CountingSink, CountsTheRowsOfWhatItTakes)
{
    // The texts hold escape sequences, wrapped rows, clears and cursor moves, which a counter
    // could get wrong if it looked at one write at a time.
    const std::string texts[] = {
        std::string(250, 'x') + "\r\n" + std::string(10, 'y'),
        "\x1b[0;1;44mcolour\x1b[0m\r\n\r\n\x1b[5Cfar\x1b[2J" + std::string(170, '\xdb'),
        "tab\tbell\a\x7f" + std::string(2000, 'z') + "\x1b[1;5m\x1b[10;70Hend\x1b[s\r\n\x1b[u\x1b[Aup",
    };
    for (const std::string& text : texts)
        for (std::size_t size : {std::size_t{1}, std::size_t{3}, std::size_t{100}, text.size()}) {
            static RowCounter counter;
            StartRowCounter(counter, 80);
            // Writes made through `counted` are tallied in `sink` and `counter`, so both must
            // outlive it.
            CountingSink sink{{TakeAll, nullptr}, 0, &counter};
            OutputSink counted = Counted(sink);
            int error = 0;
            // Stepping by `size` is right only because TakeAll accepts the whole write; substr
            // shortens the last one.
            for (std::size_t at = 0; at < text.size(); at += size) {
                std::string_view write = std::string_view(text).substr(at, size);
                counted.Write(counted.Context, write.data(), write.size(), error);
            }
            EXPECT_EQ(sink.Count, text.size());
            // RowsOf plays into a static counter of its own, so this call does not disturb the one
            // being checked.
            EXPECT_EQ(CountedRows(counter), RowsOf(text, 80)) << "writes of " << size;
        }
}

// TInfo1 holds the width and TInfo2 the number of rows. The 50 differs from the row counts the
// tests pass in, which shows whether the record's own number was kept.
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
    // Starts as true, so the first check shows that ScreenWidth also clears the flag.
    bool narrowed = true;
    Options options;
    EXPECT_EQ(ScreenWidth(nullptr, options, narrowed), 80);
    EXPECT_FALSE(narrowed);
    // A record's width of 0 counts as none and gives 80, while 5000 is cut to 1000 and reported as
    // narrowed. Later, the option's 40 wins over the 5000, and nothing is reported because the
    // record's width was not used.
    Sauce wide = CharacterScreen(132), widest = CharacterScreen(5000), zero = CharacterScreen(0);
    EXPECT_EQ(ScreenWidth(&wide, options, narrowed), 132);
    EXPECT_EQ(ScreenWidth(&zero, options, narrowed), 80);
    EXPECT_EQ(ScreenWidth(&widest, options, narrowed), 1000);
    EXPECT_TRUE(narrowed);
    Sauce binary = wide;
    // A record of another data type does not describe a character screen, so its 132 is passed
    // over.
    binary.DataType = 5;
    EXPECT_EQ(ScreenWidth(&binary, options, narrowed), 80);
    options.Width = 40;
    EXPECT_EQ(ScreenWidth(&widest, options, narrowed), 40);
    EXPECT_FALSE(narrowed);
}

TEST(OutputRecord, MakesTheInputsRecordTrueOfTheOutput)
{
    // FileType, TInfo3 and CommentCount get values that the output must not repeat. The count of 9
    // has to come out as 1, the number of comment lines.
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

    const Options none;
    Sauce made = OutputRecord(&input, {}, none, {1234, 132, 3, true}, "20261224");
    EXPECT_STREQ(made.Title, "Title");
    EXPECT_STREQ(made.Date, "19960101");
    EXPECT_EQ(made.FileSize, 1234u);
    EXPECT_EQ(made.DataType, 1);
    EXPECT_EQ(made.FileType, 1);
    EXPECT_EQ(made.TInfo1, 132);
    EXPECT_EQ(made.TInfo2, 3);
    EXPECT_EQ(made.TInfo3, 0);
    // The last value passed for the text, true, sets bit 0: 0x12 becomes 0x13. With false, below,
    // the flags stay 0x12.
    EXPECT_EQ(made.Flags, 0x13);
    EXPECT_STREQ(made.Font, "IBM VGA50");
    EXPECT_EQ(made.CommentLines, 1);
    EXPECT_EQ(made.CommentCount, 1);
    EXPECT_STREQ(made.Comments[0], "kept");

    // Rows not counted at the record's width leave its own; given fields win.
    made = OutputRecord(&input, {"New", std::nullopt, ""}, none, {1234, 132, std::nullopt, false}, "20261224");
    EXPECT_EQ(made.TInfo2, 50);
    EXPECT_EQ(made.Flags, 0x12);
    EXPECT_STREQ(made.Title, "New");
    // A field given as nullopt keeps the record's text.
    EXPECT_STREQ(made.Author, "Author");
    EXPECT_STREQ(made.Group, "");

    // Without a record, or with one of another kind: today's, in the VGA font.
    Sauce binary = input;
    binary.DataType = 5;
    for (const Sauce* from : {static_cast<const Sauce*>(nullptr), static_cast<const Sauce*>(&binary)}) {
        made = OutputRecord(from, {}, none, {10, 80, 1, false}, "20261224");
        EXPECT_STREQ(made.Font, "IBM VGA");
        EXPECT_EQ(made.Flags, 0);
        EXPECT_EQ(made.TInfo2, 1);
    }
    // After the loop `made` comes from the binary record. Its date is kept although its font,
    // flags and rows are not; the day passed in is used when there is no record at all.
    EXPECT_STREQ(made.Date, "19960101");
    EXPECT_STREQ(OutputRecord(nullptr, {}, none, {}, "20261224").Date, "20261224");

    // A record that came after the text asks for a width the rows were not counted at.
    made = OutputRecord(&input, {}, none, {1234, 80, 3, false}, "20261224");
    EXPECT_EQ(made.TInfo1, 132);
    // The 3 rows were counted at width 80 and would be untrue at 132, so the record's 50 stays.
    // With the option's width of 40, the rows were counted at the width written, and the 3 is
    // used.
    EXPECT_EQ(made.TInfo2, 50);
    Options wide;
    wide.Width = 40;
    made = OutputRecord(&input, {}, wide, {1234, 40, 3, false}, "20261224");
    EXPECT_EQ(made.TInfo1, 40);
    EXPECT_EQ(made.TInfo2, 3);
}

TEST(SauceText, IsStoredInCodePage437WithinItsField)
{
    struct Case {
        const char* Utf8;
        std::size_t Room;
        TextFault Fault;
        const char* Stored;
    };
    const Case cases[] = {
        {"Title", 35, TextFault::None, "Title"},
        {"", 20, TextFault::None, ""},
        {"\u2588\u2591 caf\u00e9", 20, TextFault::None, "\xdb\xb0 caf\x82"},
        {"12345678901234567890", 20, TextFault::None, "12345678901234567890"},
        {"123456789012345678901", 20, TextFault::TooLong, nullptr},
        {"\u2588\u2588\u2588", 2, TextFault::TooLong, nullptr}, // counted in characters, not UTF-8 bytes
        {"\u20ac", 35, TextFault::NotCp437, nullptr},
        {"tab\there", 35, TextFault::NotCp437, nullptr},
        {"\xff", 35, TextFault::NotCp437, nullptr}, // not UTF-8
    };
    for (const Case& c : cases) {
        // Starts with a text of its own to show that a refused value leaves the field as it was.
        std::optional<std::string> field = "before";
        EXPECT_EQ(TakeSauceText(c.Utf8, c.Room, field), c.Fault) << c.Utf8;
        EXPECT_EQ(*field, c.Stored ? c.Stored : "before") << c.Utf8;
    }
    EXPECT_EQ(TextComplaint("--group", TextFault::TooLong, 20), "--group takes at most 20 characters");
    // The room of 35 does not appear, as only the complaint about length names it.
    EXPECT_EQ(TextComplaint("--title", TextFault::NotCp437, 35),
              "--title takes only characters of code page 437, printable ones");
}

TEST(Today, IsTheDayOfSourceDateEpoch)
{
    ::setenv("SOURCE_DATE_EPOCH", "1703462400", 1); // 2023-12-25 00:00 UTC
    // The second value is one second earlier and falls on the 24th, so the day is taken in UTC
    // whatever the local time zone is.
    EXPECT_EQ(Today(), "20231225");
    ::setenv("SOURCE_DATE_EPOCH", "1703462399", 1);
    EXPECT_EQ(Today(), "20231224");
    ::setenv("SOURCE_DATE_EPOCH", "soon", 1);
    EXPECT_EQ(Today().size(), 8u); // not a count of seconds: the clock's day
    ::unsetenv("SOURCE_DATE_EPOCH");
}

} // namespace
} // namespace at2ansi
