// Converts arbitrary bytes whole, through the stream path in arbitrary
// pieces and through the public streaming form, by default and with the
// options, and holds every result against the plain model of the conversion;
// and lays them out, whole and in pieces.
#include "tests/block_conversion.hpp"
#include "tests/conversion_model.hpp"

#include <at2ansi/at2ansi.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// A small generator, seeded from the input, picks the cuts, so that the
// fuzzer explores those too.
struct Cuts {
    std::uint32_t State;

    std::size_t Next(std::size_t most)
    {
        State = State * 1103515245u + 12345u;
        return (State >> 16) % (most + 1);
    }
};

// The stream path, fed pieces of 1 to 7 characters into a block of 1 to 5,
// or of up to 500 into a block of up to 400 (where the bulk path takes
// part), the output gathered in blocks of 7 or of 576 to 1876 (from the
// least that the bulk path works in with the terminal's colours, past the
// least it needs for the VGA colours).
std::string ConvertInPieces(std::string_view text, const at2ansi::Options& options)
{
    Cuts cuts{text.empty() ? 0u : static_cast<unsigned char>(text[0])};
    bool large = cuts.Next(1) == 1;
    std::size_t blockSize = large ? 1 + cuts.Next(399) : 1 + cuts.Next(4);
    std::size_t outputBlockSize = cuts.Next(1) == 1 ? 576 + cuts.Next(1300) : 7;
    std::size_t piece = large ? 499 : 6;
    return at2ansi::testing::ConvertThroughBlocks(text, blockSize, outputBlockSize,
                                                  [&] { return 1 + cuts.Next(piece); }, options);
}

// The public streaming form, with cuts chosen the same way.
std::string ConvertThroughStream(std::string_view text, const at2ansi::Options& options)
{
    Cuts cuts{text.empty() ? 0u : static_cast<unsigned char>(text.back())};
    at2ansi::Converter converter(options);
    std::string converted;
    while (!text.empty()) {
        std::size_t length = std::min(text.size(), cuts.Next(8));
        converter.ConvertPiece(text.substr(0, length), converted);
        text.remove_prefix(length);
    }
    converter.Finish(converted);
    return converted;
}

// Each way of converting against the model, with the options given.
void Check(std::string_view text, const at2ansi::Options& options)
{
    std::string expected = at2ansi::testing::ModelConvert(text, options);
    if (at2ansi::Convert(text, options) != expected || ConvertInPieces(text, options) != expected ||
        ConvertThroughStream(text, options) != expected)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Check(text, {});
    // The options too, picked by the input's length.
    Check(text, {.Utf8 = (size & 1) != 0, .Vga = (size & 2) != 0});
    bool ordinary = !std::memchr(data, '@', size) && !std::memchr(data, 26, size);
    if (ordinary && at2ansi::Convert(text) != text)
        std::abort();
    // The screen laid out, as a page, an image, rows of 1 to 200 columns or
    // at-sign text: in pieces as whole.
    at2ansi::Options laidOut{.Utf8 = (size & 1) != 0, .Vga = (size & 2) != 0, .Html = (size & 4) != 0,
                             .Ice = (size & 8) != 0, .Width = static_cast<unsigned>(1 + size % 200),
                             .Reverse = (size & 48) == 16, .Svg = (size & 36) == 32};
    if (ConvertThroughStream(text, laidOut) != at2ansi::Convert(text, laidOut))
        std::abort();
    return 0;
}
