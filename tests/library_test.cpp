// The public header alone, as a program that embeds at2ansi uses it.
#include <at2ansi/at2ansi.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Feeds the pieces to one converter with default options and appends what comes out to one string.
// The converter has to be the same throughout: in {"@1", "F@x"} the first piece leaves "@1" open,
// and the second can complete it only where that was remembered.
std::string ConvertPieces(const std::vector<std::string>& pieces)
{
    at2ansi::Converter converter;
    std::string converted;
    for (const std::string& piece : pieces)
        converter.ConvertPiece(piece, converted);
    // Writes out a code still open when the text ends. Without this call the trailing "@1" of the
    // CLS case would be missing from the result.
    converter.Finish(converted);
    return converted;
}

TEST(Library, PiecesConvertLikeTheWholeText)
{
    struct Case {
        std::vector<std::string> Pieces;
        std::string Expected;
    };
    // 1F is blue background and bright white. It comes out as a reset (0), bold (1) and background
    // 44; the foreground needs no number of its own, as white is what the reset leaves.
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
    // Each unit, such as "@1E@text ", is 9 bytes long, so the text has 45000.
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "@" + std::string(1, "0123456789ABCDEF"[i % 16]) + "E@text ";
    // Sizes 1 and 3 cut inside the four-character codes. 4, 5 and 4096 share no factor with the
    // unit's 9 bytes, so their cuts drift through the offsets in a unit. 100000 exceeds the text
    // and gives a single piece.
    for (std::size_t size : {1, 3, 4, 5, 4096, 100000}) {
        std::vector<std::string> pieces;
        for (std::size_t at = 0; at < text.size(); at += size)
            pieces.push_back(text.substr(at, size));
        EXPECT_EQ(ConvertPieces(pieces), at2ansi::Convert(text)) << "pieces of " << size;
    }
}

} // namespace

namespace {

// Cuts the text into threes: "@1F", "x@o", "ne ", "@CL", "S@ ", "two", " @1". Both closed codes
// are split between pieces. How many stretches the sink gets is left open; what is checked is that
// they join to the string's bytes, in order.
TEST(Library, ASinkTakesTheSameBytesAsAString)
{
    const std::string text = "@1Fx@one @CLS@ two @1";
    at2ansi::Converter converter;
    // Holds copies, since a string_view owns no bytes and the sink may not count on them after its
    // call returns.
    std::vector<std::string> stretches;
    auto sink = [&](std::string_view stretch) { stretches.emplace_back(stretch); };
    for (std::size_t at = 0; at < text.size(); at += 3)
        converter.ConvertPiece(std::string_view(text).substr(at, 3), sink);
    // Finish has output too, the open "@1" here, so it needs the sink as much as the pieces do.
    converter.Finish(sink);
    std::string joined;
    for (const std::string& stretch : stretches)
        joined += stretch;
    EXPECT_EQ(joined, at2ansi::Convert(text));
}

// Lies outside the test because a plain function, unlike a lambda, can't capture a string to write
// to. Clear it before each use, or the earlier output stays in front.
std::string Collected;

void Collect(std::string_view stretch)
{
    Collected += stretch;
}

// Keeps a pointer and no text, so that its call operator can be const and a copy or another
// instance still writes to the same string.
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
    // A different sink object from the one the piece went to. That works because what the
    // converter remembers lies in the converter, and the output in the string.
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
    // At this point "@1" is held back. Had it stayed behind in the first converter, "F@b" would
    // come out of the second as plain text.
    at2ansi::Converter second = std::move(first);
    second.ConvertPiece("F@b", converted);
    second.Finish(converted);
    EXPECT_EQ(converted, at2ansi::Convert("a@1F@b"));
}

// Checks the output after each piece, with no Finish, to pin down when bytes appear: a closed code
// at once, an open one not before it is decided.
TEST(Library, ACodeClosedAtTheEndOfAPieceIsConvertedAtOnce)
{
    at2ansi::Converter converter;
    std::string converted;
    converter.ConvertPiece("text @1F@", converted);
    EXPECT_EQ(converted, "text \x1b[0;1;44m");
    converter.ConvertPiece("@1Fx", converted); // may yet be closed by the next piece
    EXPECT_EQ(converted, "text \x1b[0;1;44m");
    converter.ConvertPiece("@", converted);
    // The "@" closes "@1Fx", which converts as "@1F@" does, the extra character being dropped. The
    // output grows by that one sequence.
    EXPECT_EQ(converted, "text \x1b[0;1;44m\x1b[0;1;44m");
}

// The first text ends with a code open, the second after a Ctrl-Z. Either state, if it outlived
// Finish, would spoil the text that follows: "@0" would run into "@07@", or "@CLS@d" would be
// ignored.
TEST(Library, AFinishedConverterStartsANewText)
{
    at2ansi::Converter converter;
    std::string first, second, third;
    converter.ConvertPiece("@1F@a@0", first);
    converter.Finish(first);
    // The literal is split because a hex escape takes as many hex digits as follow: "\x1ac" would
    // be read as one character.
    converter.ConvertPiece("@07@b\x1a" "c", second); // ends at the Ctrl-Z
    converter.Finish(second);
    converter.ConvertPiece("@CLS@d", third);
    converter.Finish(third);
    EXPECT_EQ(first, "\x1b[0;1;44ma@0");
    EXPECT_EQ(second, "\x1b[0mb");
    EXPECT_EQ(third, "\x1b[2Jd");
}

TEST(Library, SaysWhenACtrlZHasEndedTheText)
{
    struct Case {
        std::vector<std::string> Pieces;
        // Needs as many entries as Pieces, since the loop below uses one index for both.
        std::vector<bool> EndedAfter; // each piece
    };
    const Case cases[] = {
        {{"plain", "text"}, {false, false}},
        {{"done\x1a", "@1F@ ignored"}, {true, true}},
        {{"@1\x1a", "@", "after"}, {false, false, false}}, // inside a code it is an ordinary character
        {{"@1", "F@\x1a"}, {false, true}},                 // after the code that a piece finished
        {{"\x1a"}, {true}},
    };
    for (const Case& c : cases) {
        at2ansi::Converter converter;
        std::string converted;
        EXPECT_FALSE(converter.Ended());
        for (std::size_t piece = 0; piece < c.Pieces.size(); ++piece) {
            converter.ConvertPiece(c.Pieces[piece], converted);
            EXPECT_EQ(converter.Ended(), c.EndedAfter[piece]) << c.Pieces[0] << ", piece " << piece;
        }
        converter.Finish(converted);
        // Ended speaks of the text in progress, so a caller that wants to know has to ask before
        // it calls Finish.
        EXPECT_FALSE(converter.Ended()) << "a finished text leaves the converter ready for the next";
    }
}

// The piece is a view of the very string that the output is appended to. Growing that string can
// move its bytes and leave the view dangling, and the piece must still end where it did at the
// call: the result is the original followed by one conversion of it, without the new output being
// converted in turn.
TEST(Library, APieceMayLieInTheConvertedText)
{
    const std::string original = "@1F@ from the output itself, long enough to be moved as it grows "
                                 + std::string(200, '.');
    std::string converted = original;
    // Asks for no spare capacity, so that the first bytes appended are likely to make the string
    // move.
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
        // Counts before it compares, so ThrowOn 1 refuses the first stretch and ThrowOn 2 takes
        // one and refuses the next. The refused stretch is not appended, and later calls succeed.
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
    // Leaves a code open at the end of the piece, which the retry has to hold back and Finish has
    // to write.
    piece += "@4";
    for (int throwOn : {1, 2}) {
        at2ansi::Converter converter;
        std::string taken;
        // Gives the converter something to lose: the open "@7" must survive the failed call, as
        // the expected text begins with it.
        converter.ConvertPiece("@7", taken);
        EXPECT_THROW(converter.ConvertPiece(piece, ThrowingSink{&taken, throwOn}), std::runtime_error);
        // A fresh string, because the retry converts the piece from its start. With throwOn 2 a
        // stretch had already gone to taken, and keeping it would double those bytes.
        std::string retried;
        converter.ConvertPiece(piece, retried);
        converter.Finish(retried);
        EXPECT_EQ(retried, at2ansi::Convert("@7" + piece)) << "thrown on call " << throwOn;
    }
}

// The record at the end of a text, read back from it.
at2ansi::Sauce RecordAtEnd(const std::string& converted)
{
    at2ansi::Sauce record;
    // A failure is recorded and the helper goes on to return the record; the ASSERT macros can't
    // be used in a function that returns a value.
    EXPECT_TRUE(at2ansi::ReadSauce(converted, record));
    return record;
}

// Fixes the date, so that the expected records don't depend on the day of the run. Width 0 leaves
// the text as a stream, not laid out in rows.
at2ansi::Options Recorded(unsigned width = 0)
{
    at2ansi::Options options;
    options.AppendSauce = true;
    options.Date = "20261225";
    options.Width = width;
    return options;
}

TEST(LibrarySauce, EndsTheTextWithARecordTrueOfIt)
{
    const std::string text = "@1F@one\r\ntwo\r\n" + std::string(100, 'x');
    std::string converted = at2ansi::Convert(text, Recorded());
    std::string plain = at2ansi::Convert(text);
    // A Ctrl-Z parts the text from its record. FileSize leaves it out, while SauceSize counts it,
    // as the sum of sizes below shows.
    ASSERT_EQ(converted.substr(0, plain.size() + 1), plain + "\x1a");
    at2ansi::Sauce record = RecordAtEnd(converted);
    EXPECT_EQ(record.FileSize, plain.size());
    EXPECT_EQ(record.TInfo1, 80);
    EXPECT_EQ(record.TInfo2, 4); // two lines, then 100 characters over two rows
    EXPECT_STREQ(record.Date, "20261225");
    EXPECT_STREQ(record.Font, "IBM VGA");
    EXPECT_EQ(record.Flags, 0);
    EXPECT_EQ(converted.size(), plain.size() + at2ansi::SauceSize(record));

    // Laid out: the rows of the layout, at its width.
    at2ansi::Options laidOut = Recorded(40);
    laidOut.Ice = true;
    record = RecordAtEnd(at2ansi::Convert(text, laidOut));
    EXPECT_EQ(record.TInfo1, 40);
    // At 40 columns the 100 characters take three rows (40, 40 and 20), after the two short lines.
    EXPECT_EQ(record.TInfo2, 5);
    EXPECT_EQ(record.Flags, 1);
}

TEST(LibrarySauce, TakesTheInputsRecordBeforeOrAfterTheText)
{
    at2ansi::Sauce input;
    // copy writes no terminating zero, so the rest of the field has to be zero already.
    std::string("Theirs").copy(input.Title, 6);
    std::string("Group").copy(input.Group, 5);
    std::string("19950101").copy(input.Date, 8);
    input.TInfo1 = 20;
    // Deliberately not the true row count, so that a number carried over can be told from one
    // counted: 50 characters make 3 rows at 20 columns and 1 at 80.
    input.TInfo2 = 77;
    input.CommentLines = 1;
    std::string("a comment").copy(input.Comments[0], 9);
    const std::string text(50, 'x');

    at2ansi::Options before = Recorded();
    before.InputSauce = &input;
    before.Author = "Me \u00e9";
    at2ansi::Sauce record = RecordAtEnd(at2ansi::Convert(text, before));
    EXPECT_STREQ(record.Title, "Theirs");
    // The input's record has no author, so the option's is used, turned from UTF-8 to code page
    // 437, where é is the byte 82.
    EXPECT_STREQ(record.Author, "Me \x82");
    EXPECT_STREQ(record.Group, "Group");
    // The input's date stands, though the options give 20261225.
    EXPECT_STREQ(record.Date, "19950101");
    EXPECT_EQ(record.TInfo1, 20);
    EXPECT_EQ(record.TInfo2, 3); // counted at the record's width
    ASSERT_EQ(record.CommentLines, 1);
    EXPECT_STREQ(record.Comments[0], "a comment");

    // Given after the first piece, it comes too late for the rows: its own stay.
    at2ansi::Converter converter(Recorded());
    std::string converted;
    converter.ConvertPiece(text, converted);
    converter.SetInputSauce(input);
    converter.Finish(converted);
    record = RecordAtEnd(converted);
    EXPECT_EQ(record.TInfo1, 20);
    EXPECT_EQ(record.TInfo2, 77);

    // The next text has no record until it is given one.
    std::string next;
    converter.ConvertPiece(text, next);
    converter.Finish(next);
    record = RecordAtEnd(next);
    EXPECT_STREQ(record.Title, "");
    EXPECT_EQ(record.TInfo1, 80);
    EXPECT_EQ(record.TInfo2, 1);
}

TEST(LibrarySauce, RefusesWhatNoRecordCanHold)
{
    struct Case {
        const char* Name;
        void (*Change)(at2ansi::Options&);
        // Null where the type of the exception is enough and its wording is not compared.
        const char* Message;
    };
    const Case cases[] = {
        {"utf8", [](at2ansi::Options& o) { o.Utf8 = true; },
         "at2ansi: a SAUCE record ends a DOS file, which the output of Utf8, Vga, Html or Svg is not"},
        {"vga", [](at2ansi::Options& o) { o.Vga = true; }, nullptr},
        {"html", [](at2ansi::Options& o) { o.Html = true; }, nullptr},
        {"svg", [](at2ansi::Options& o) { o.Svg = true; }, nullptr},
        {"a long title", [](at2ansi::Options& o) { o.Title = "123456789012345678901234567890123456"; },
         "at2ansi: the SAUCE record's title takes at most 35 characters"},
        {"a long group", [](at2ansi::Options& o) { o.Group = "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"; },
         "at2ansi: the SAUCE record's group takes at most 20 characters"},
        {"a euro", [](at2ansi::Options& o) { o.Author = "\u20ac"; },
         "at2ansi: the SAUCE record's author takes only characters of code page 437, printable ones"},
        {"a bad day", [](at2ansi::Options& o) { o.Date = "2026-12-25"; },
         "at2ansi: the SAUCE record's date is eight digits, CCYYMMDD"},
    };
    for (const Case& c : cases) {
        at2ansi::Options options = Recorded();
        c.Change(options);
        try {
            at2ansi::Converter converter(options);
            // Reached only if the constructor accepted the options; a refusal jumps to the
            // handler.
            ADD_FAILURE() << c.Name << " was taken";
        } catch (const std::invalid_argument& refusal) {
            if (c.Message) {
                EXPECT_STREQ(refusal.what(), c.Message) << c.Name;
            }
        }
        EXPECT_THROW(at2ansi::Convert("text", options), std::invalid_argument) << c.Name;
        options.AppendSauce = false; // without a record nothing of it is looked at
        EXPECT_NO_THROW(at2ansi::Convert("text", options)) << c.Name;
    }
}

// The record holds the size and rows of the text, so a refused piece that had been counted before
// its retry would give wrong totals even where the text came out right. Width 0 tries this on a
// stream, width 80 on a layout.
TEST(LibrarySauce, ASinkThatThrowsLeavesTheCountAsItWas)
{
    // Long enough to reach the sink in three stretches of the converter's block and more.
    std::string text;
    for (int i = 0; i < 30000; ++i)
        text += "@1E@line " + std::to_string(i) + "\r\n";
    for (unsigned width : {0u, 80u}) {
        const std::string expected = at2ansi::Convert(text, Recorded(width));
        for (int throwOn : {1, 2, 3}) {
            at2ansi::Converter converter(Recorded(width));
            std::string taken;
            EXPECT_THROW(converter.ConvertPiece(text, ThrowingSink{&taken, throwOn}), std::runtime_error);
            std::string retried;
            converter.ConvertPiece(text, retried);
            // Finishing writes the end of the text, then the record: each may be refused.
            std::string finished;
            // Whether this throws depends on how many stretches Finish writes. If there are fewer
            // than throwOn, finished is complete already; otherwise the same converter is asked
            // again.
            try {
                converter.Finish(ThrowingSink{&finished, throwOn});
            } catch (const std::runtime_error&) {
                // Drops what the sink took before it refused, since the second Finish writes the
                // ending from its start.
                finished.clear();
                converter.Finish(finished);
            }
            retried += finished;
            // Compares inside EXPECT_TRUE, so that a failure doesn't print two texts of hundreds
            // of thousands of bytes.
            EXPECT_TRUE(retried == expected) << "width " << width << ", thrown on call " << throwOn;
        }
    }
}

// Zero columns means that the record describes no character screen whose width TInfo1 could give.
TEST(LibrarySauce, ColumnsAreThoseOfACharacterScreen)
{
    struct Case {
        std::uint8_t DataType, FileType;
        std::uint16_t TInfo1;
        int Columns;
    };
    const Case cases[] = {
        {1, 0, 0, 80},      // ASCII, 0 meaning 80
        {1, 1, 132, 132},   // ANSi
        {1, 2, 2000, 2000}, // ANSiMation, wider than any screen: the caller may say so
        {1, 3, 132, 0},     // RIPScript: no screen of characters
        {5, 1, 160, 0},     // a binary screen, whose file type is its width
        {2, 0, 640, 0},     // a bitmap
    };
    for (const Case& c : cases) {
        at2ansi::Sauce record;
        record.DataType = c.DataType;
        record.FileType = c.FileType;
        record.TInfo1 = c.TInfo1;
        // The braces make ints of the two bytes, which would otherwise print as characters.
        EXPECT_EQ(at2ansi::SauceColumns(record), c.Columns) << int{c.DataType} << "/" << int{c.FileType};
    }
}

TEST(LibrarySauce, TodayIsTheDayThatNewRecordsTake)
{
    const struct {
        const char* Epoch;
        // Seconds since 1970 in UTC. The last two are one second apart, on either side of the
        // midnight that begins a leap day.
        const char* Day;
    } cases[] = {{"0", "19700101"}, {"1798156800", "20261225"}, {"951782399", "20000228"}, {"951782400", "20000229"}};
    for (const auto& c : cases) {
        ASSERT_EQ(setenv("SOURCE_DATE_EPOCH", c.Epoch, 1), 0);
        EXPECT_EQ(at2ansi::SauceToday(), c.Day);
        // Date is left unset, so the record has to find the day by itself.
        at2ansi::Options options;
        options.AppendSauce = true;
        at2ansi::Sauce record;
        ASSERT_TRUE(at2ansi::ReadSauce(at2ansi::Convert("text", options), record));
        EXPECT_EQ(std::string(record.Date), at2ansi::SauceToday()) << "the day a record takes";
    }
    // The environment belongs to the whole process, so the variable is removed before other tests
    // run.
    unsetenv("SOURCE_DATE_EPOCH");
}

TEST(LibrarySauce, JsonIsWhatInfoShows)
{
    EXPECT_EQ(at2ansi::SauceJson(nullptr), "{}\n");
    at2ansi::Sauce record;
    std::string("\xb0 \"quoted\"").copy(record.Title, 11);
    // In binary 10011: bit 0 is the ice colours flag, and the next two bits hold 1, which is a
    // letter spacing of 8 pixels.
    record.Flags = 0x13;
    // Two lines are declared and one is filled: the blank one must show as an empty string and not
    // be dropped.
    record.CommentLines = 2;
    std::string("one").copy(record.Comments[0], 3);
    std::string json = at2ansi::SauceJson(&record);
    EXPECT_NE(json.find("\"title\": \"\u2591 \\\"quoted\\\"\",\n"), std::string::npos) << json;
    EXPECT_NE(json.find("\"ice_colours\": true,\n"), std::string::npos) << json;
    EXPECT_NE(json.find("\"letter_spacing\": \"8 pixels\",\n"), std::string::npos) << json;
    EXPECT_NE(json.find("\"comments\": [\n    \"one\",\n    \"\"\n  ]\n}\n"), std::string::npos) << json;
}

} // namespace
