/*
 * Finds and decodes the record at the end of a file, writes one out again, and shows one as JSON
 * or its text as UTF-8. Reading cuts the fields out by a table of offsets, while writing appends
 * them one after another, so there the order of the calls decides where each field lands. In
 * between, a Sauce holds its texts in code page 437, without padding and ended by a NUL.
 */
#include "sauce.hpp"

#include "../conversion/code_page.hpp"
#include "../conversion/format.hpp"
#include "../conversion/utf8.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace at2ansi {

namespace {

// Where each field lies in the 128 bytes of the record.
struct RecordField {
    std::size_t Offset, Size;
};
// The fields lie end to end, each offset being the sum of the one before and its size: the title
// at 7 takes 35 bytes, so the author starts at 42, and the font ends at 106 + 22 = 128.
constexpr RecordField IdField{0, 5}, VersionField{5, 2}, TitleField{7, 35}, AuthorField{42, 20},
    GroupField{62, 20}, DateField{82, 8}, FileSizeField{90, 4}, DataTypeField{94, 1}, FileTypeField{95, 1},
    TInfo1Field{96, 2}, TInfo2Field{98, 2}, TInfo3Field{100, 2}, TInfo4Field{102, 2}, CommentsField{104, 1},
    FlagsField{105, 1}, FontField{106, 22};

constexpr std::string_view RecordId = "SAUCE";
constexpr std::string_view CommentId = "COMNT";
constexpr std::size_t CommentLineSize = 64;

// The members hold one byte more than the field, for the NUL. Were one shorter, ReadText would cut
// its text without a word.
static_assert(sizeof Sauce::Title - 1 == TitleField.Size && sizeof Sauce::Font - 1 == FontField.Size &&
              sizeof Sauce::Comments[0] - 1 == CommentLineSize);

std::string_view FieldOf(std::string_view record, RecordField field)
{
    return record.substr(field.Offset, field.Size);
}

// A number kept as little-endian bytes.
unsigned NumberAt(std::string_view bytes)
{
    unsigned value = 0;
    // The highest byte comes last, so the loop runs backwards: the bytes 50 00 in hex give 0, then
    // 0x50, which is 80. The cast keeps bytes from 0x80 up from turning negative.
    for (std::size_t i = bytes.size(); i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

// A text field without its padding: it ends at its first NUL, and the
// spaces before that are taken off.
template <std::size_t Size>
void ReadText(std::string_view raw, char (&field)[Size])
{
    // Without a NUL, find gives npos and min brings it down to Size - 1, so SetSauceText below
    // always has room and its result needs no test.
    raw = raw.substr(0, std::min(raw.find('\0'), Size - 1));
    // A field of spaces alone finds nothing and becomes the empty text; spaces inside or in front
    // of a text stay.
    std::size_t end = raw.find_last_not_of(' ');
    SetSauceText(field, raw.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

void WriteText(const char* field, std::size_t fieldSize, std::size_t size, char pad, std::string& out)
{
    // Bounding the length by the array keeps a field without a NUL from being read past its end,
    // and bounding it by `size` keeps the padding count below from wrapping.
    std::size_t length = strnlen(field, std::min(fieldSize, size));
    out.append(field, length);
    out.append(size - length, pad);
}

template <std::size_t Size>
void WriteText(const char (&field)[Size], std::size_t size, char pad, std::string& out)
{
    WriteText(field, Size, size, pad, out);
}

void WriteNumber(unsigned value, std::size_t size, std::string& out)
{
    // The lowest byte goes first, so 300 in two bytes is 2C 01 in hex. Bits beyond `size` bytes
    // are dropped.
    for (std::size_t i = 0; i < size; ++i, value >>= 8)
        out += static_cast<char>(value & 0xFF);
}

// The comment block of `lines` lines that ends where the record starts, if
// it is there.
std::string_view CommentBlock(std::string_view beforeRecord, std::size_t lines)
{
    // Two lines make 5 + 2 * 64 = 133 bytes, counted back from the start of the record.
    std::size_t size = CommentId.size() + lines * CommentLineSize;
    if (lines == 0 || beforeRecord.size() < size)
        return {};
    std::string_view block = beforeRecord.substr(beforeRecord.size() - size);
    // The count in the record alone proves nothing: unless the id stands exactly there, the bytes
    // are taken as part of the text and no comments are read.
    return block.starts_with(CommentId) ? block.substr(CommentId.size()) : std::string_view{};
}

void AppendUtf8(char32_t c, std::string& text)
{
    Utf8Form form = Utf8FormOf(c);
    text.append(form.Bytes, form.Length);
}

void AppendJsonText(std::string_view cp437, std::string& json)
{
    json += '"';
    for (char byte : cp437) {
        char32_t c = Cp437Character(static_cast<unsigned char>(byte));
        // The tests look at the decoded character and not at the byte, as it is the character that
        // JSON restricts.
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            // Room for a backslash, the u, four digits and the NUL. Four digits are enough, as
            // only characters up to 0x7F get here.
            char escape[7];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            json += escape;
        } else {
            AppendUtf8(c, json);
        }
    }
    json += '"';
}

const char* LetterSpacing(std::uint8_t flags)
{
    static const char* const names[] = {"none", "8 pixels", "9 pixels", "invalid"};
    // Bits 1 and 2 of the flags, above the iCE bit: flags of 5 give 5 >> 1 & 3 = 2, "9 pixels".
    // The mask keeps the index within the four names.
    return names[flags >> 1 & 3];
}

const char* AspectRatio(std::uint8_t flags)
{
    static const char* const names[] = {"none", "legacy", "square", "invalid"};
    // Bits 3 and 4 of the flags: 16 >> 3 & 3 = 2, "square".
    return names[flags >> 3 & 3];
}

// The next character of UTF-8 `text` from `at`, or none when it is not
// UTF-8.
std::optional<char32_t> NextCharacter(std::string_view text, std::size_t& at)
{
    std::string_view rest = text.substr(at);
    std::size_t length = Utf8Length(rest);
    // A length of 0 stands for bytes that are not UTF-8; `at` then stays put, so a caller must
    // stop and not try again.
    if (length == 0)
        return std::nullopt;
    at += length;
    return Utf8Character(rest, length);
}

} // namespace

// Needs only the tail of a file, long enough to hold the comment block if that is wanted. When it
// returns false, `record` is as it was.
bool ReadSauce(std::string_view fileEnd, Sauce& record)
{
    if (fileEnd.size() < SauceRecordSize)
        return false;
    std::string_view raw = fileEnd.substr(fileEnd.size() - SauceRecordSize);
    if (!FieldOf(raw, IdField).starts_with(RecordId))
        return false;
    // Starting from a fresh record keeps comments and fields of an earlier read from showing
    // through.
    record = Sauce{};
    // copy adds no NUL, so the text relies on the one that the fresh record holds after it.
    FieldOf(raw, VersionField).copy(record.Version, VersionField.Size);
    ReadText(FieldOf(raw, TitleField), record.Title);
    ReadText(FieldOf(raw, AuthorField), record.Author);
    ReadText(FieldOf(raw, GroupField), record.Group);
    ReadText(FieldOf(raw, DateField), record.Date);
    record.FileSize = NumberAt(FieldOf(raw, FileSizeField));
    record.DataType = static_cast<std::uint8_t>(NumberAt(FieldOf(raw, DataTypeField)));
    record.FileType = static_cast<std::uint8_t>(NumberAt(FieldOf(raw, FileTypeField)));
    record.TInfo1 = static_cast<std::uint16_t>(NumberAt(FieldOf(raw, TInfo1Field)));
    record.TInfo2 = static_cast<std::uint16_t>(NumberAt(FieldOf(raw, TInfo2Field)));
    record.TInfo3 = static_cast<std::uint16_t>(NumberAt(FieldOf(raw, TInfo3Field)));
    record.TInfo4 = static_cast<std::uint16_t>(NumberAt(FieldOf(raw, TInfo4Field)));
    record.CommentCount = static_cast<std::uint8_t>(NumberAt(FieldOf(raw, CommentsField)));
    record.Flags = static_cast<std::uint8_t>(NumberAt(FieldOf(raw, FlagsField)));
    ReadText(FieldOf(raw, FontField), record.Font);

    std::string_view lines = CommentBlock(fileEnd.substr(0, fileEnd.size() - SauceRecordSize), record.CommentCount);
    // CommentCount keeps what the record claims and CommentLines what was found: a claim of 3
    // lines with no block before the record leaves 3 and 0.
    record.CommentLines = static_cast<std::uint8_t>(lines.size() / CommentLineSize);
    for (std::size_t line = 0; line < record.CommentLines; ++line)
        ReadText(lines.substr(line * CommentLineSize, CommentLineSize), record.Comments[line]);
    return true;
}

std::size_t SauceSize(const Sauce& record)
{
    // The block's id is there only when there are lines: none give 1 + 128 = 129 bytes, two give 1
    // + 133 + 128 = 262. The 1 is the Ctrl-Z.
    std::size_t comments = record.CommentLines == 0 ? 0 : CommentId.size() + CommentLineSize * record.CommentLines;
    return 1 + comments + SauceRecordSize;
}

void WriteSauce(const Sauce& record, std::string& out)
{
    // The record is appended, so whatever `out` already holds stays in front of it.
    std::size_t start = out.size();
    out.reserve(start + SauceSize(record));
    // Ctrl-Z is the DOS end-of-file mark, at which programs that honour it stop before they show
    // the record as text.
    out += CtrlZ;
    if (record.CommentLines > 0) {
        out += CommentId;
        for (std::size_t line = 0; line < record.CommentLines; ++line)
            WriteText(record.Comments[line], CommentLineSize, ' ', out);
    }
    out += RecordId;
    out += "00";
    WriteText(record.Title, TitleField.Size, ' ', out);
    WriteText(record.Author, AuthorField.Size, ' ', out);
    WriteText(record.Group, GroupField.Size, ' ', out);
    WriteText(record.Date, DateField.Size, ' ', out);
    WriteNumber(record.FileSize, FileSizeField.Size, out);
    WriteNumber(record.DataType, DataTypeField.Size, out);
    WriteNumber(record.FileType, FileTypeField.Size, out);
    WriteNumber(record.TInfo1, TInfo1Field.Size, out);
    WriteNumber(record.TInfo2, TInfo2Field.Size, out);
    WriteNumber(record.TInfo3, TInfo3Field.Size, out);
    WriteNumber(record.TInfo4, TInfo4Field.Size, out);
    // The count written is that of the lines written above and not CommentCount, so that a reader
    // finds the block where it looks for it.
    WriteNumber(record.CommentLines, CommentsField.Size, out);
    WriteNumber(record.Flags, FlagsField.Size, out);
    // The font name is filled up with NULs, where the other texts take spaces.
    WriteText(record.Font, FontField.Size, '\0', out);
}

int SauceColumns(const Sauce& record)
{
    // Here 0 means that the record gives no screen width at all, while a TInfo1 of 0 on a
    // character screen means the default of 80.
    if (record.DataType != SauceCharacterData || record.FileType > 2)
        return 0;
    return record.TInfo1 == 0 ? SauceWidth{}.Columns : record.TInfo1;
}

std::optional<SauceWidth> WidthOf(const Sauce& record)
{
    int columns = SauceColumns(record);
    if (columns == 0)
        return std::nullopt;
    // TInfo1 can ask for up to 65535 columns; the flag lets a caller tell that the width was cut.
    if (columns > WidestScreen)
        return SauceWidth{WidestScreen, true};
    return SauceWidth{columns, false};
}

std::string SauceJson(const Sauce* record)
{
    if (record == nullptr)
        return "{}\n";
    std::string json = "{\n";
    auto text = [&](const char* key, std::string_view value, const char* after = ",\n") {
        json += "  \"";
        json += key;
        json += "\": ";
        AppendJsonText(value, json);
        json += after;
    };
    // The value goes in without quotes or escapes, so this is for numbers and true or false only.
    auto raw = [&](const char* key, const std::string& value) {
        json += "  \"";
        json += key;
        json += "\": " + value + ",\n";
    };
    auto number = [&](const char* key, unsigned value) { raw(key, std::to_string(value)); };
    text("version", record->Version);
    text("title", record->Title);
    text("author", record->Author);
    text("group", record->Group);
    text("date", record->Date);
    number("file_size", record->FileSize);
    number("data_type", record->DataType);
    number("file_type", record->FileType);
    number("tinfo1", record->TInfo1);
    number("tinfo2", record->TInfo2);
    number("tinfo3", record->TInfo3);
    number("tinfo4", record->TInfo4);
    number("comment_count", record->CommentCount);
    number("flags", record->Flags);
    raw("ice_colours", record->Flags & SauceIceColours ? "true" : "false");
    text("letter_spacing", LetterSpacing(record->Flags));
    text("aspect_ratio", AspectRatio(record->Flags));
    text("font", record->Font);
    json += "  \"comments\": [";
    for (std::size_t line = 0; line < record->CommentLines; ++line) {
        // The comma comes before each line but the first, so that none trails after the last,
        // which JSON forbids. Without lines the list closes at once as [].
        json += line == 0 ? "\n    " : ",\n    ";
        AppendJsonText(record->Comments[line], json);
    }
    json += record->CommentLines == 0 ? "]\n}\n" : "\n  ]\n}\n";
    return json;
}

std::string Utf8FromCp437(std::string_view cp437)
{
    std::string text;
    for (char byte : cp437)
        AppendUtf8(Cp437Character(static_cast<unsigned char>(byte)), text);
    return text;
}

std::optional<std::string> Cp437FromUtf8(std::string_view text)
{
    std::string cp437;
    for (std::size_t at = 0; at < text.size();) {
        // NextCharacter moves `at` on by the character's length: é takes two bytes in UTF-8 and
        // adds the one byte 0x82. A failure returns below, so the loop cannot stall.
        std::optional<char32_t> c = NextCharacter(text, at);
        std::optional<unsigned char> byte = c ? Cp437Byte(*c) : std::nullopt;
        if (!byte || *byte < 0x20 || *byte == 0x7F)
            return std::nullopt;
        cp437 += static_cast<char>(*byte);
    }
    return cp437;
}

} // namespace at2ansi
