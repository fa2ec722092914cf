// Converts arbitrary bytes through the C interface's buffers as the README
// shows them: each piece into a buffer of at2ansi_bound's size for it, and
// the last finished into what is left of its buffer, in the form, at the
// width, in the pieces and with the title of markup that the input's first
// bytes pick. Each buffer is allocated to its exact size, so that
// AddressSanitizer sees any write past it; every call must succeed and the
// bytes must be those that a sink is handed.
#include <at2ansi/at2ansi.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t Picks = 5;

int Collect(void* context, const char* data, std::size_t size)
{
    static_cast<std::string*>(context)->append(data, size);
    return 0;
}

void Require(bool holds)
{
    if (!holds)
        std::abort();
}

std::string ThroughSink(at2ansi_converter* converter, std::string_view text)
{
    std::string converted;
    Require(at2ansi_convert(converter, text.data(), text.size(), Collect, &converted) == AT2ANSI_OK);
    Require(at2ansi_finish(converter, Collect, &converted) == AT2ANSI_OK);
    return converted;
}

std::string ThroughBuffers(at2ansi_converter* converter, std::string_view text, std::size_t piece)
{
    std::string converted;
    do {
        std::string_view next = text.substr(0, piece);
        text.remove_prefix(next.size());
        std::size_t room = at2ansi_bound(converter, next.size()), written = 0, finished = 0;
        std::unique_ptr<char[]> buffer(new char[room]);
        Require(at2ansi_convert_into(converter, next.data(), next.size(), buffer.get(), room, &written) == AT2ANSI_OK);
        if (text.empty())
            Require(at2ansi_finish_into(converter, buffer.get() + written, room - written, &finished) == AT2ANSI_OK);
        converted.append(buffer.get(), written + finished);
    } while (!text.empty());
    return converted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < Picks)
        return 0;
    unsigned flags = data[0] & (AT2ANSI_UTF8 | AT2ANSI_VGA | AT2ANSI_HTML | AT2ANSI_ICE | AT2ANSI_SVG);
    // A page or an image, not both.
    if ((flags & AT2ANSI_HTML) != 0)
        flags &= ~AT2ANSI_SVG;
    unsigned width = (data[1] | data[2] << 8) % 1001;
    std::size_t piece = 1 + data[3] * std::size_t{16};
    const std::size_t lengths[] = {0, 1, 35, 1000, 100000};
    std::string title(lengths[data[4] % std::size(lengths)], "<\"&"[data[4] / 5 % 3]);
    std::string_view text(reinterpret_cast<const char*>(data) + Picks, size - Picks);

    at2ansi_converter* converter = nullptr;
    Require(at2ansi_open(flags, width, &converter) == AT2ANSI_OK);
    if (!title.empty())
        Require(at2ansi_set_title(converter, title.c_str()) == AT2ANSI_OK);
    std::string expected = ThroughSink(converter, text);
    Require(ThroughBuffers(converter, text, piece) == expected);
    at2ansi_free(converter);
    return 0;
}
