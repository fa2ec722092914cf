// Reading and writing SAUCE records, on records built here byte by byte:
// every field, the comment block, and the damaged records met in archives.
#include "lib/conversion/code_page.hpp"
#include "lib/sauce/sauce.hpp"

#include <gtest/gtest.h>

#include <string>

namespace at2ansi {
namespace {

using namespace std::string_literals;

// The fields of a record as its bytes hold them, padding and all.
struct RawRecord {
    std::string Version = "00";
    std::string Title = "Title", Author = "Author", Group = "Group", Date = "20261224";
    unsigned FileSize = 5;
    unsigned DataType = 1, FileType = 1, TInfo1 = 80, TInfo2 = 25, TInfo3 = 0, TInfo4 = 0;
    unsigned Comments = 0, Flags = 0;
    std::string Font = "IBM VGA";
    // Pad fills the five text fields from Title to Date, and a case can make it NUL to imitate
    // other writers. The font has its own filler because SAUCE ends that field with NULs, not
    // spaces.
    char Pad = ' ';
    char FontPad = '\0';
};

// Brings text to exactly the field's size. Longer text is cut as well as shorter text filled, so a
// field never shifts the ones after it.
std::string Padded(std::string text, std::size_t size, char pad)
{
    text.resize(size, pad);
    return text;
}

// Writes the low byte first, as SAUCE stores its numbers: 0x1234 in two bytes gives 0x34, then
// 0x12. Bits above the given size are dropped.
std::string Bytes(unsigned value, std::size_t size)
{
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i, value >>= 8)
        bytes += static_cast<char>(value & 0xFF);
    return bytes;
}

// Joins the fields in the order and widths of the format: 5 + 2 + 35 + 20 + 20 + 8 bytes of text,
// 16 of numbers and flags, and 22 of font make 128. Version is the one field put in unpadded, so a
// case must give it two characters or the size check below fails.
std::string RecordBytes(const RawRecord& r)
{
    std::string record = "SAUCE" + r.Version + Padded(r.Title, 35, r.Pad) + Padded(r.Author, 20, r.Pad) +
                         Padded(r.Group, 20, r.Pad) + Padded(r.Date, 8, r.Pad) + Bytes(r.FileSize, 4) +
                         Bytes(r.DataType, 1) + Bytes(r.FileType, 1) + Bytes(r.TInfo1, 2) + Bytes(r.TInfo2, 2) +
                         Bytes(r.TInfo3, 2) + Bytes(r.TInfo4, 2) + Bytes(r.Comments, 1) + Bytes(r.Flags, 1) +
                         Padded(r.Font, 22, r.FontPad);
    EXPECT_EQ(record.size(), SauceRecordSize);
    return record;
}

// Five bytes of id, then 64 for each line with no separator between them, so two lines take 133
// bytes. The count is not stored here: a test sets it in the record's Comments, and may make the
// two disagree.
std::string CommentBlock(const std::vector<std::string>& lines)
{
    std::string block = "COMNT";
    for (const std::string& line : lines)
        block += Padded(line, 64, ' ');
    return block;
}

Sauce Read(const std::string& bytes)
{
    Sauce record;
    // A failed read is reported but does not stop the test, and the caller then compares whatever
    // the record holds.
    EXPECT_TRUE(ReadSauce(bytes, record));
    return record;
}

TEST(Sauce, ReadsEveryFieldAndTheComments)
{
    // Each byte of FileSize differs, so a wrong byte order shows. 0xFEDC has its top bit set, so a
    // TInfo read as a signed number would come out negative.
    RawRecord raw{.FileSize = 0x01020304, .DataType = 1, .FileType = 2, .TInfo1 = 0x1234, .TInfo2 = 0xFEDC,
                  .TInfo3 = 7, .TInfo4 = 9, .Comments = 2, .Flags = 0x1F};
    std::string file = "hello\x1a" + CommentBlock({"first line", "second"}) + RecordBytes(raw);
    Sauce record = Read(file);
    EXPECT_STREQ(record.Version, "00");
    EXPECT_STREQ(record.Title, "Title");
    EXPECT_STREQ(record.Author, "Author");
    EXPECT_STREQ(record.Group, "Group");
    EXPECT_STREQ(record.Date, "20261224");
    EXPECT_EQ(record.FileSize, 0x01020304u);
    EXPECT_EQ(record.DataType, 1);
    EXPECT_EQ(record.FileType, 2);
    EXPECT_EQ(record.TInfo1, 0x1234);
    EXPECT_EQ(record.TInfo2, 0xFEDC);
    EXPECT_EQ(record.TInfo3, 7);
    EXPECT_EQ(record.TInfo4, 9);
    EXPECT_EQ(record.CommentCount, 2);
    EXPECT_EQ(record.Flags, 0x1F);
    EXPECT_STREQ(record.Font, "IBM VGA");
    ASSERT_EQ(record.CommentLines, 2);
    EXPECT_STREQ(record.Comments[0], "first line");
    EXPECT_STREQ(record.Comments[1], "second");

    // The end of the file alone is enough.
    Sauce fromEnd = Read(file.substr(file.size() - (5 + 2 * 64 + SauceRecordSize)));
    // The JSON carries the fields and the comment lines, so one comparison covers the whole
    // record.
    EXPECT_EQ(SauceJson(&fromEnd), SauceJson(&record));
}

TEST(Sauce, FindsNoRecordWhereThereIsNone)
{
    // The first three are shorter than the 128 bytes of a record. The last two are exactly 128
    // bytes long, so it is the id that must refuse them.
    const std::string ends[] = {
        "",
        "plain text\x1a",
        RecordBytes({}).substr(1),                  // shorter than a record
        "x" + RecordBytes({}).substr(0, 127),       // a record cut short, its start 128 bytes from the end
        "sauce00" + RecordBytes({}).substr(7),      // the id in the wrong case
    };
    for (const std::string& end : ends) {
        Sauce record;
        EXPECT_FALSE(ReadSauce(end, record)) << end;
    }
}

TEST(Sauce, TakesWhatADamagedRecordStillHolds)
{
    struct Case {
        const char* Name;
        std::string Bytes;
        std::string Title, Version;
        // CommentCount is the number that the record claims, and CommentLines is how many lines
        // were really found and read.
        unsigned CommentCount, CommentLines;
    };
    // Fills the title field to its last byte, leaving neither padding nor a NUL in the file to
    // mark its end.
    std::string full35(35, 'T');
    // In the three cases with missing comments the count asks for more bytes than precede the
    // record: 200 lines need 12805 and there are 2, one line needs 69 and there are 64, two need
    // 133 and there are 69. The record is still taken, with its count kept and no lines.
    const Case cases[] = {
        {"another version", RecordBytes({.Version = "01"}), "Title", "01", 0, 0},
        {"comments before the start", "ab" + RecordBytes({.Comments = 200}), "Title", "00", 200, 0},
        {"comments without their block", std::string(64, 'x') + RecordBytes({.Comments = 1}), "Title", "00", 1, 0},
        {"a block one line short", CommentBlock({"one"}) + RecordBytes({.Comments = 2}), "Title", "00", 2, 0},
        {"padded with NULs", RecordBytes({.Title = "Nul", .Pad = '\0'}), "Nul", "00", 0, 0},
        {"no padding", RecordBytes({.Title = full35}), full35, "00", 0, 0},
        {"text after a NUL", RecordBytes({.Title = "a\0junk"s}), "a", "00", 0, 0},
        {"spaces before the NULs", RecordBytes({.Title = "b   \0\0"s, .Pad = '\0'}), "b", "00", 0, 0},
        {"control characters", RecordBytes({.Title = "\x1b[31mred\r\n\x7f"}), "\x1b[31mred\r\n\x7f", "00", 0, 0},
        {"a record alone", RecordBytes({}), "Title", "00", 0, 0},
    };
    for (const Case& c : cases) {
        Sauce record = Read(c.Bytes);
        EXPECT_EQ(record.Title, c.Title) << c.Name;
        EXPECT_EQ(record.Version, c.Version) << c.Name;
        EXPECT_EQ(record.CommentCount, c.CommentCount) << c.Name;
        EXPECT_EQ(record.CommentLines, c.CommentLines) << c.Name;
    }
}

TEST(Sauce, WritesTheCtrlZTheCommentsAndTheRecord)
{
    Sauce record;
    SetSauceText(record.Title, "Title");
    SetSauceText(record.Author, "Author");
    SetSauceText(record.Group, "Group");
    SetSauceText(record.Date, "20261224");
    SetSauceText(record.Font, "IBM VGA");
    record.FileSize = 5;
    record.TInfo1 = 80;
    record.TInfo2 = 25;
    record.CommentCount = 9; // not what is written: the lines held are
    std::string out = "text";
    WriteSauce(record, out);
    // The text already in the string stays in front, as the writer appends. The data and file
    // types were not set above, so this also holds a new Sauce to the defaults of 1 and 1.
    EXPECT_EQ(out, "text\x1a" + RecordBytes({}));
    EXPECT_EQ(SauceSize(record), 1 + SauceRecordSize);

    record.CommentLines = 2;
    SetSauceText(record.Comments[0], "first line");
    SetSauceText(record.Comments[1], "second");
    record.Flags = 0x13;
    SetSauceText(record.Version, "01"); // written as the version this writer knows
    // Without this the size check below would count the first record too.
    out.clear();
    WriteSauce(record, out);
    EXPECT_EQ(out, "\x1a" + CommentBlock({"first line", "second"}) + RecordBytes({.Comments = 2, .Flags = 0x13}));
    EXPECT_EQ(out.size(), SauceSize(record));
    // 1 + 5 + 128 + 128 = 262 bytes, the Ctrl-Z included.
    EXPECT_EQ(SauceSize(record), 1 + 5 + 2 * 64 + SauceRecordSize);
}

TEST(Sauce, WritesWhatItReadsBack)
{
    Sauce record;
    SetSauceText(record.Title, std::string(35, '\xdb'));
    SetSauceText(record.Author, "\x80uthor");
    record.TInfo1 = 1000;
    record.Flags = 0xFF;
    // The largest count that the record's single byte can hold, so this is the longest record
    // there is.
    record.CommentLines = 255;
    for (auto& line : record.Comments)
        SetSauceText(line, std::string(64, 'c'));
    std::string out;
    WriteSauce(record, out);
    // 5 + 255 * 64 + 128 = 16453 bytes, and one more for the Ctrl-Z, which MostSauceBytes leaves
    // out.
    ASSERT_EQ(out.size(), MostSauceBytes + 1);
    Sauce back = Read(out);
    // Reading sets this from the count byte, while writing goes by CommentLines and leaves it
    // alone. It must be brought in line here or the two JSON texts would differ.
    record.CommentCount = 255;
    EXPECT_EQ(SauceJson(&back), SauceJson(&record));
}

TEST(Sauce, GivesACharacterScreenItsWidth)
{
    struct Case {
        unsigned DataType, FileType, TInfo1;
        // Empty where the record gives no width at all, which is not the same as a TInfo1 of 0:
        // that gives 80.
        std::optional<int> Columns;
        bool Narrowed;
    };
    // The limit is tried on both sides: 1000 passes unchanged, while 1001 becomes 1000 and is
    // marked as narrowed. Only file types 0 to 2 of data type 1 give a width here.
    const Case cases[] = {
        {1, 0, 132, 132, false},  {1, 1, 0, 80, false},      {1, 2, 1000, 1000, false},
        {1, 1, 1001, 1000, true}, {1, 1, 65535, 1000, true}, {1, 3, 132, std::nullopt, false},
        {2, 1, 132, std::nullopt, false}, {0, 1, 132, std::nullopt, false},
    };
    for (const Case& c : cases) {
        Sauce record = Read(RecordBytes({.DataType = c.DataType, .FileType = c.FileType, .TInfo1 = c.TInfo1}));
        std::optional<SauceWidth> width = WidthOf(record);
        // This has to stop the test, since a width found where none is expected would make the
        // code below read an empty optional.
        ASSERT_EQ(width.has_value(), c.Columns.has_value()) << c.DataType << "/" << c.FileType;
        if (width) {
            EXPECT_EQ(width->Columns, *c.Columns) << c.TInfo1;
            EXPECT_EQ(width->Narrowed, c.Narrowed) << c.TInfo1;
        }
    }
}

TEST(Sauce, ShowsARecordAsJson)
{
    EXPECT_EQ(SauceJson(nullptr), "{}\n");
    // Text comes out as UTF-8, so byte 0x82 becomes an e with an acute accent, while control
    // characters, quotes and backslashes are escaped. Flags 0x0D is 1 + 4 + 8: iCE colours, 9
    // pixel spacing and the legacy aspect.
    Sauce record = Read("\x1a" + CommentBlock({"say \"hi\"", "\x01\\"}) +
                        RecordBytes({.Title = "Caf\x82 \xdb\x1b", .Comments = 2, .Flags = 0x0D}));
    EXPECT_EQ(SauceJson(&record), "{\n"
                                  "  \"version\": \"00\",\n"
                                  "  \"title\": \"Caf\xc3\xa9 \xe2\x96\x88\\u001b\",\n"
                                  "  \"author\": \"Author\",\n"
                                  "  \"group\": \"Group\",\n"
                                  "  \"date\": \"20261224\",\n"
                                  "  \"file_size\": 5,\n"
                                  "  \"data_type\": 1,\n"
                                  "  \"file_type\": 1,\n"
                                  "  \"tinfo1\": 80,\n"
                                  "  \"tinfo2\": 25,\n"
                                  "  \"tinfo3\": 0,\n"
                                  "  \"tinfo4\": 0,\n"
                                  "  \"comment_count\": 2,\n"
                                  "  \"flags\": 13,\n"
                                  "  \"ice_colours\": true,\n"
                                  "  \"letter_spacing\": \"9 pixels\",\n"
                                  "  \"aspect_ratio\": \"legacy\",\n"
                                  "  \"font\": \"IBM VGA\",\n"
                                  "  \"comments\": [\n"
                                  "    \"say \\\"hi\\\"\",\n"
                                  "    \"\\u0001\\\\\"\n"
                                  "  ]\n"
                                  "}\n");
}

TEST(Sauce, DecodesEachFlag)
{
    struct Case {
        unsigned Flags;
        const char *Ice, *Spacing, *Aspect;
    };
    // Bit 0 is the iCE flag, bits 1 and 2 are the spacing, and bits 3 and 4 the aspect. Both bits
    // of a pair set, as in 0x06 and 0x18, is no valid choice and is shown as such.
    const Case cases[] = {
        {0x00, "false", "none", "none"},     {0x01, "true", "none", "none"},
        {0x02, "false", "8 pixels", "none"}, {0x04, "false", "9 pixels", "none"},
        {0x06, "false", "invalid", "none"},  {0x08, "false", "none", "legacy"},
        {0x10, "false", "none", "square"},   {0x18, "false", "none", "invalid"},
    };
    for (const Case& c : cases) {
        Sauce record = Read(RecordBytes({.Flags = c.Flags}));
        std::string json = SauceJson(&record);
        // The comma closes the match, as this value has no quotes around it to mark its end.
        EXPECT_NE(json.find("\"ice_colours\": "s + c.Ice + ","), std::string::npos) << c.Flags;
        EXPECT_NE(json.find("\"letter_spacing\": \""s + c.Spacing + "\""), std::string::npos) << c.Flags;
        EXPECT_NE(json.find("\"aspect_ratio\": \""s + c.Aspect + "\""), std::string::npos) << c.Flags;
    }
}

TEST(Sauce, TakesUtf8TextIntoCodePage437)
{
    EXPECT_EQ(Cp437FromUtf8("Caf\xc3\xa9 \xe2\x96\x88 ok"), "Caf\x82 \xdb ok");
    // Empty text converts to an empty string, which differs from the nullopt of a refusal.
    EXPECT_EQ(Cp437FromUtf8(""), "");
    const char* refused[] = {
        "\xe2\x82\xac",     // the euro sign, which the code page lacks
        "\xf0\x9f\x98\x80", // beyond the code page
        "tab\there",        // a control character
        "\xc3",             // cut short
        "\xc0\xaf",         // an overlong form
        "\xed\xa0\x80",     // a surrogate
        "\xa9",             // a stray continuation byte
    };
    // One bad character refuses the whole text: the letters around the tab are not returned
    // without it.
    for (const char* text : refused)
        EXPECT_EQ(Cp437FromUtf8(text), std::nullopt) << text;
    // Every printable byte comes back from the character that -u writes for it.
    for (int byte = 32; byte < 256; ++byte) {
        // Byte 127 is the control character DEL, not a printable one.
        if (byte == 127)
            continue;
        // This holds only if no two of these bytes share a character. The counter is an int so
        // that it can reach 256 and end the loop, hence the cast.
        EXPECT_EQ(Cp437Byte(Cp437Character(static_cast<unsigned char>(byte))), byte);
    }
}

} // namespace
} // namespace at2ansi
