#include "code_page.hpp"

#include "utf8.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>

namespace at2ansi {

namespace {

// The Unicode character of each byte 128 to 255 of code page 437.
constexpr std::array<char32_t, 128> Cp437Upper = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The glyphs that the PC's character set draws for bytes 0 to 31, and 127.
constexpr char32_t ControlGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char32_t House = 0x2302;

constexpr char32_t GlyphOf(unsigned byte)
{
    return byte < 32 ? ControlGlyphs[byte] : byte == 127 ? House : byte < 128 ? byte : Cp437Upper[byte - 128];
}

// The control characters whose glyphs do not come back as their bytes:
// the screen acts on these (BS, TAB, LF, CR, ESC, and the Ctrl-Z that ends
// a text) instead of drawing them; 0 draws blank, as a space does.
constexpr bool GlyphComesBack(unsigned byte)
{
    return byte != 0 && byte != 8 && byte != 9 && byte != 10 && byte != 13 && byte != 26 && byte != 27;
}

// The byte of each character past ASCII that a byte draws, by its code
// point; 0 where none does. The last of them, U+266B, sets its length.
constexpr std::size_t InverseLength = 0x266C;
constexpr std::array<std::uint8_t, InverseLength> BytesOfGlyphs = [] {
    std::array<std::uint8_t, InverseLength> bytes{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        char32_t c = GlyphOf(byte);
        if (c >= 128 && GlyphComesBack(byte))
            bytes[c] = static_cast<std::uint8_t>(byte);
    }
    return bytes;
}();
static_assert(BytesOfGlyphs[0x2588] == 0xDB && BytesOfGlyphs[0x263A] == 1 && BytesOfGlyphs[0x2302] == 127 &&
              BytesOfGlyphs[0x25D9] == 0 && BytesOfGlyphs[0x00A0] == 0xFF);

// A byte's UTF-8 form as a word whose bytes in memory are the form's, in
// order, and then its length, so that writing one is a single store; the
// next form's store writes over the length.
constexpr bool LittleEndian = std::endian::native == std::endian::little;

// The word whose bytes in memory are `first` to `fourth`.
constexpr std::uint32_t InMemoryOrder(std::uint32_t first, std::uint32_t second, std::uint32_t third,
                                      std::uint32_t fourth)
{
    return LittleEndian ? first | second << 8 | third << 16 | fourth << 24
                        : first << 24 | second << 16 | third << 8 | fourth;
}

constexpr std::uint32_t Encode(char32_t c)
{
    Utf8Form form = Utf8FormOf(c);
    auto byte = [&form](int at) { return static_cast<std::uint32_t>(static_cast<unsigned char>(form.Bytes[at])); };
    return InMemoryOrder(byte(0), byte(1), byte(2), form.Length);
}

constexpr std::array<std::uint32_t, 256> Utf8Forms = [] {
    std::array<std::uint32_t, 256> forms{};
    for (char32_t c = 0; c < 256; ++c)
        forms[c] = Encode(c < 128 ? c : Cp437Upper[c - 128]);
    return forms;
}();
static_assert(std::bit_cast<std::array<unsigned char, 4>>(Utf8Forms[0xDB]) ==
              std::array<unsigned char, 4>{0xE2, 0x96, 0x88, 3}); // U+2588, the full block

constexpr std::size_t LengthOf(std::uint32_t form)
{
    return LittleEndian ? form >> 24 : form & 0xFF;
}

std::size_t FormLength(char c)
{
    return LengthOf(Utf8Forms[static_cast<unsigned char>(c)]);
}

// The top bit of each byte of a word: a byte with it set is above 127.
constexpr std::uint64_t HighBits = 0x8080808080808080;

// How many bytes of `data` come before the first above 127. Plain text is
// looked through 64 bytes at a time, their high bits gathered in one word.
std::size_t AsciiPrefix(const char* data, std::size_t size)
{
    std::size_t at = 0;
    for (; at + 64 <= size; at += 64) {
        std::uint64_t words[8];
        std::memcpy(words, data + at, sizeof words);
        if (((words[0] | words[1] | words[2] | words[3] | words[4] | words[5] | words[6] | words[7]) & HighBits) != 0)
            break;
    }
    while (at < size && static_cast<unsigned char>(data[at]) < 128)
        ++at;
    return at;
}

// Writes the UTF-8 form of `size` bytes to `out`; returns its length. Each
// form goes in one four-byte store, so `out` has three bytes to spare. The
// text is read eight bytes to a word: with a load for each byte, box art
// converted a third slower.
std::size_t Transcode(const char* data, std::size_t size, char* out)
{
    char* const start = out;
    auto put = [&out](unsigned char c) {
        std::uint32_t form = Utf8Forms[c];
        std::memcpy(out, &form, sizeof form);
        out += LengthOf(form);
    };
    std::size_t at = 0;
    for (; at + sizeof(std::uint64_t) <= size; at += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, data + at, sizeof word);
        if ((word & HighBits) == 0) {
            // Eight plain characters, as between the accented letters of prose.
            std::memcpy(out, &word, sizeof word);
            out += sizeof word;
            continue;
        }
        for (unsigned byte = 0; byte < sizeof word; ++byte)
            put(static_cast<unsigned char>(word >> (LittleEndian ? 8 * byte : 56 - 8 * byte)));
    }
    for (; at < size; ++at)
        put(static_cast<unsigned char>(data[at]));
    return static_cast<std::size_t>(out - start);
}

// After a failed write: how many whole bytes of the text the `sent` bytes of
// their UTF-8 forms cover, and how much of the next one went too.
std::size_t WholeBytesSent(const char* data, std::size_t sent, std::size_t& sentOfNext)
{
    std::size_t bytes = 0, covered = 0;
    while (covered + FormLength(data[bytes]) <= sent)
        covered += FormLength(data[bytes++]);
    sentOfNext = sent - covered;
    return bytes;
}

std::size_t WriteUtf8(void* context, const char* data, std::size_t size, int& error)
{
    auto& stage = *static_cast<Utf8Stage*>(context);
    // Each byte takes up to three in the staging block, and its last store more.
    const std::size_t chunk = (stage.Staging.size() - StoreSlack) / 3;
    std::size_t done = 0;
    while (done < size) {
        const char* raw = data + done;
        std::size_t ascii = stage.SentOfFirst == 0 ? AsciiPrefix(raw, size - done) : 0;
        if (ascii > 0 && (ascii == size - done || ascii >= chunk)) {
            // Long stretches of plain ASCII go on as they are, uncopied.
            std::size_t sent = stage.Inner.Write(stage.Inner.Context, raw, ascii, error);
            done += sent;
            if (sent < ascii)
                return done;
            continue;
        }
        std::size_t length = std::min(chunk, size - done);
        std::size_t formed = Transcode(raw, length, stage.Staging.data());
        std::size_t skip = stage.SentOfFirst;
        std::size_t sent = stage.Inner.Write(stage.Inner.Context, stage.Staging.data() + skip, formed - skip, error);
        if (sent < formed - skip)
            return done + WholeBytesSent(raw, skip + sent, stage.SentOfFirst);
        stage.SentOfFirst = 0;
        done += length;
    }
    return done;
}

} // namespace

char32_t Cp437Character(unsigned char byte)
{
    return byte < 128 ? byte : Cp437Upper[byte - 128];
}

char32_t PcGlyph(unsigned char byte)
{
    return GlyphOf(byte);
}

OutputSink Utf8Sink(Utf8Stage& stage)
{
    return {WriteUtf8, &stage};
}

std::optional<unsigned char> Cp437Byte(char32_t c)
{
    if (c < 128)
        return static_cast<unsigned char>(c);
    // Rare enough (a title, a name) that a look through the table will do.
    auto found = std::find(Cp437Upper.begin(), Cp437Upper.end(), c);
    if (found == Cp437Upper.end())
        return std::nullopt;
    return static_cast<unsigned char>(128 + (found - Cp437Upper.begin()));
}

namespace {

constexpr char Replacement = '?';
constexpr char32_t NotUtf8 = 0xFFFD;
constexpr char32_t ByteOrderMark = 0xFEFF;

// How many bytes of `data` come before the first above 127, looked through
// a word at a time: in art the runs are short, and a longer stride costs
// more than it saves.
std::size_t AsciiRun(const char* data, std::size_t size)
{
    std::size_t at = 0;
    for (; at + sizeof(std::uint64_t) <= size; at += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, data + at, sizeof word);
        if ((word & HighBits) != 0)
            break;
    }
    while (at < size && static_cast<unsigned char>(data[at]) < 128)
        ++at;
    return at;
}

// The position of what is read next moves on by `size` ASCII bytes.
void MoveOn(Cp437Decoder& decoder, const char* data, std::size_t size)
{
    const char* end = data + size;
    const char* last = std::find(std::reverse_iterator(end), std::reverse_iterator(data), '\n').base();
    if (last == data) {
        decoder.Column += size;
        return;
    }
    decoder.Line += static_cast<std::uint64_t>(std::count(data, last, '\n'));
    decoder.Column = 1 + static_cast<std::uint64_t>(end - last);
}

// A character, or bytes that are no character, ended where the decoder
// stands: the byte it writes.
char Ended(Cp437Decoder& decoder, char32_t c)
{
    std::uint8_t byte = c < InverseLength ? BytesOfGlyphs[c] : 0;
    if (byte == 0 && !decoder.FirstUnmapped)
        decoder.FirstUnmapped = Cp437Decoder::Unmapped{c, decoder.Line, decoder.Column};
    ++decoder.Column;
    decoder.Started = true;
    return byte != 0 ? static_cast<char>(byte) : Replacement;
}

// Starts the character whose first byte is `lead`, above 127: the bits it
// gives, how many bytes follow and the range of the next. False where no
// character starts so.
bool Begin(Cp437Decoder& decoder, unsigned char lead)
{
    Utf8Lead start = Utf8LeadOf(lead);
    decoder.Needed = static_cast<std::uint8_t>(start.Length > 1 ? start.Length - 1 : 0);
    decoder.Low = static_cast<std::uint8_t>(start.Low);
    decoder.High = static_cast<std::uint8_t>(start.High);
    decoder.Partial = lead & (0x7F >> start.Length);
    return decoder.Needed != 0;
}

// A whole character read: its byte written at `out`, or none for a byte
// order mark at the start; returns the end of what it wrote.
char* PutCharacter(Cp437Decoder& decoder, char32_t c, char* out)
{
    bool dropped = c == ByteOrderMark && !decoder.Started;
    decoder.Started = true;
    if (dropped)
        return out;
    *out = Ended(decoder, c);
    return out + 1;
}

// Reads a byte where the character begun needs more; returns 1 where the
// byte belongs to it, and 0 where it cuts it short: the character then is
// none, and the byte is read anew.
std::size_t Continue(Cp437Decoder& decoder, unsigned char byte, char*& out)
{
    if (byte < decoder.Low || byte > decoder.High) {
        decoder.Needed = 0;
        *out++ = Ended(decoder, NotUtf8);
        return 0;
    }
    decoder.Partial = decoder.Partial << 6 | (byte & 0x3F);
    decoder.Low = 0x80;
    decoder.High = 0xBF;
    if (--decoder.Needed == 0)
        out = PutCharacter(decoder, decoder.Partial, out);
    return 1;
}

} // namespace

std::size_t Cp437FromUtf8(Cp437Decoder& decoder, const char* data, std::size_t size, char* out)
{
    char* const start = out;
    std::size_t at = 0;
    while (at < size) {
        if (decoder.Needed > 0) {
            at += Continue(decoder, static_cast<unsigned char>(data[at]), out);
            continue;
        }
        if (std::size_t ascii = AsciiRun(data + at, size - at); ascii > 0) {
            std::memcpy(out, data + at, ascii);
            if (!decoder.FirstUnmapped)
                MoveOn(decoder, data + at, ascii);
            decoder.Started = true;
            out += ascii;
            at += ascii;
            continue;
        }
        // A whole character, as nearly all are, goes in one step.
        std::string_view rest(data + at, size - at);
        if (std::size_t length = Utf8Length(rest); length > 0) {
            out = PutCharacter(decoder, Utf8Character(rest, length), out);
            at += length;
        } else if (!Begin(decoder, static_cast<unsigned char>(data[at++]))) {
            *out++ = Ended(decoder, NotUtf8);
        }
    }
    return static_cast<std::size_t>(out - start);
}

std::size_t FinishCp437FromUtf8(Cp437Decoder& decoder, char* out)
{
    if (decoder.Needed == 0)
        return 0;
    decoder.Needed = 0;
    *out = Ended(decoder, NotUtf8);
    return 1;
}

} // namespace at2ansi
