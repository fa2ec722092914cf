// Converts arbitrary bytes whole and in arbitrary pieces, and holds both
// results against the plain model of the conversion.
#include "conversion/driver.hpp"
#include "io/input_stream.hpp"
#include "io/output_stream.hpp"
#include "tests/conversion_model.hpp"

#include <at2ansi/at2ansi.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Hands out the text in pieces whose sizes come from a small generator
// seeded by the first byte, so the fuzzer explores the cuts too.
struct PieceSource {
    std::string_view Text;
    std::uint32_t State;
    std::size_t Position = 0;
};

long ReadPiece(void* context, char* block, std::size_t capacity, int&)
{
    auto& source = *static_cast<PieceSource*>(context);
    source.State = source.State * 1103515245u + 12345u;
    std::size_t count = 1 + (source.State >> 16) % 7;
    count = std::min({count, capacity, source.Text.size() - source.Position});
    source.Text.copy(block, count, source.Position);
    source.Position += count;
    return static_cast<long>(count);
}

std::size_t Append(void* context, const char* data, std::size_t size, int&)
{
    static_cast<std::string*>(context)->append(data, size);
    return size;
}

std::string ConvertInPieces(std::string_view text)
{
    PieceSource source{text, text.empty() ? 0u : static_cast<unsigned char>(text[0])};
    char block[5], outputBlock[7];
    std::string converted;
    at2ansi::FailureLatch latch;
    auto input = at2ansi::SourceInput({ReadPiece, &source}, block, 1 + source.State % sizeof block, latch);
    auto output = at2ansi::SinkOutput({Append, &converted}, outputBlock, sizeof outputBlock, latch);
    at2ansi::ConvertStream(input, output);
    at2ansi::DrainOutput(output);
    return converted;
}

// The public streaming form, with cuts chosen the same way.
std::string ConvertThroughStream(std::string_view text)
{
    std::uint32_t state = text.empty() ? 0u : static_cast<unsigned char>(text.back());
    at2ansi::Stream stream;
    std::string converted;
    while (!text.empty()) {
        state = state * 1103515245u + 12345u;
        std::size_t length = std::min<std::size_t>(text.size(), (state >> 16) % 9);
        at2ansi::ConvertPiece(stream, text.substr(0, length), converted);
        text.remove_prefix(length);
    }
    at2ansi::FinishStream(stream, converted);
    return converted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string expected = at2ansi::testing::ModelConvert(text);
    if (at2ansi::Convert(text) != expected || ConvertInPieces(text) != expected ||
        ConvertThroughStream(text) != expected)
        std::abort();
    bool ordinary = !std::memchr(data, '@', size) && !std::memchr(data, 26, size);
    if (ordinary && expected != text)
        std::abort();
    return 0;
}
