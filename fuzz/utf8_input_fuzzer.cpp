// Reads arbitrary bytes back from UTF-8 into code page 437, whole and in
// pieces of the size that the first byte picks, each into a buffer
// allocated to exactly the room the stage asks for, so that
// AddressSanitizer sees any write past it. Both must give the same bytes
// and the same first character without a form, and no more bytes than
// the text holds characters and bytes that are none.
#include "lib/conversion/code_page.hpp"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace {

void Require(bool holds)
{
    if (!holds)
        std::abort();
}

struct Read {
    std::string Bytes;
    std::optional<at2ansi::Cp437Decoder::Unmapped> FirstUnmapped;
};

Read InPieces(std::string_view text, std::size_t piece)
{
    at2ansi::Cp437Decoder decoder;
    Read read;
    for (std::size_t at = 0; at < text.size(); at += piece) {
        std::string_view part = text.substr(at, piece);
        auto out = std::make_unique<char[]>(part.size() + 1);
        read.Bytes.append(out.get(), at2ansi::Cp437FromUtf8(decoder, part.data(), part.size(), out.get()));
    }
    auto last = std::make_unique<char[]>(1);
    read.Bytes.append(last.get(), at2ansi::FinishCp437FromUtf8(decoder, last.get()));
    read.FirstUnmapped = decoder.FirstUnmapped;
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Read whole = InPieces(text, text.size() + 1);
    Require(whole.Bytes.size() <= text.size());
    std::size_t piece = size > 0 ? 1 + data[0] % 7 : 1;
    Read pieces = InPieces(text, piece);
    Require(pieces.Bytes == whole.Bytes);
    Require(pieces.FirstUnmapped.has_value() == whole.FirstUnmapped.has_value());
    if (whole.FirstUnmapped)
        Require(pieces.FirstUnmapped->Character == whole.FirstUnmapped->Character &&
                pieces.FirstUnmapped->Line == whole.FirstUnmapped->Line &&
                pieces.FirstUnmapped->Column == whole.FirstUnmapped->Column);
    return 0;
}
