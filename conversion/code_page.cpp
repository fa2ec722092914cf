#include "code_page.hpp"

#include <algorithm>
#include <cstring>

namespace at2ansi {

const std::array<char32_t, 128> Cp437Upper = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

namespace {

// A byte's UTF-8 form in four bytes, its length last, so that writing one is
// a single four-byte store.
struct Utf8Form {
    char Bytes[3];
    std::uint8_t Length;
};
static_assert(sizeof(Utf8Form) == 4);

Utf8Form Encode(char32_t c)
{
    if (c < 0x80)
        return {{static_cast<char>(c)}, 1};
    if (c < 0x800)
        return {{static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))}, 2};
    return {{static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
             static_cast<char>(0x80 | (c & 0x3F))},
            3};
}

const std::array<Utf8Form, 256> Utf8Forms = [] {
    std::array<Utf8Form, 256> forms{};
    for (char32_t c = 0; c < 256; ++c)
        forms[c] = Encode(c < 128 ? c : Cp437Upper[c - 128]);
    return forms;
}();

std::uint8_t FormLength(char c)
{
    return Utf8Forms[static_cast<unsigned char>(c)].Length;
}

bool HasUpperBytes(const char* data, std::size_t size)
{
    constexpr std::uint64_t HighBits = 0x8080808080808080;
    std::uint64_t any = 0;
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + at, 8);
        any |= word;
    }
    for (; at < size; ++at)
        any |= static_cast<unsigned char>(data[at]);
    return (any & HighBits) != 0;
}

// Writes the UTF-8 form of `size` bytes to `out`; returns its length. Four
// bytes are stored for each, so `out` has three more than that to spare.
std::size_t Transcode(const char* data, std::size_t size, char* out)
{
    char* const start = out;
    for (std::size_t at = 0; at < size; ++at) {
        const Utf8Form& form = Utf8Forms[static_cast<unsigned char>(data[at])];
        std::memcpy(out, &form, sizeof form);
        out += form.Length;
    }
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
    // Each byte takes up to three in the staging block, and its last store one more.
    const std::size_t chunk = (stage.Staging.size() - 1) / 3;
    std::size_t done = 0;
    while (done < size) {
        const char* raw = data + done;
        std::size_t length = std::min(chunk, size - done);
        if (stage.SentOfFirst == 0 && !HasUpperBytes(raw, length)) {
            // Plain ASCII goes on as it is, uncopied.
            std::size_t sent = stage.Inner.Write(stage.Inner.Context, raw, length, error);
            done += sent;
            if (sent < length)
                return done;
            continue;
        }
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

OutputSink Utf8Sink(Utf8Stage& stage)
{
    return {WriteUtf8, &stage};
}

} // namespace at2ansi
