#include <at2ansi/at2ansi.hpp>

#include "../io/input_stream.hpp"
#include "../io/output_stream.hpp"
#include "driver.hpp"

#include <algorithm>

namespace at2ansi {

namespace {

std::size_t AppendToString(void* context, const char* data, std::size_t size, int&)
{
    static_cast<std::string*>(context)->append(data, size);
    return size;
}

// Converts `text` and appends the result to `converted`. Returns how much
// of the text was used: less than all when it stopped at a Ctrl-Z or, with
// more to come, at a code that the next piece may finish.
std::size_t ConvertInto(std::string_view text, bool moreToCome, std::string& converted)
{
    char block[16 * 1024];
    FailureLatch latch;
    InputStream input = MemoryInput(text.data(), text.size(), latch);
    input.MoreToCome = moreToCome;
    OutputStream output = SinkOutput({AppendToString, &converted}, block, sizeof block, latch);
    ConvertStream(input, output);
    DrainOutput(output);
    return static_cast<std::size_t>(input.Next - text.data());
}

// Keeps what is left of a piece: a held-back code, or nothing after a Ctrl-Z.
void KeepRest(Stream& stream, std::string_view rest)
{
    stream.HeldLength = 0;
    if (rest.empty())
        return;
    if (rest.front() == CtrlZ) {
        stream.Ended = true;
        return;
    }
    stream.HeldLength = rest.copy(stream.Held, sizeof stream.Held);
}

} // namespace

std::string Convert(std::string_view text)
{
    std::string converted;
    converted.reserve(text.size());
    ConvertInto(text, false, converted);
    return converted;
}

void ConvertPiece(Stream& stream, std::string_view piece, std::string& converted)
{
    if (stream.Ended)
        return;
    if (stream.HeldLength > 0) {
        // Finish the held code with the first characters of the piece.
        char joined[sizeof stream.Held + LongestCode];
        std::size_t held = stream.HeldLength;
        std::copy_n(stream.Held, held, joined);
        std::string_view start(joined, held + piece.copy(joined + held, LongestCode));
        std::size_t used = ConvertInto(start, true, converted);
        if (used < held || (used < start.size() && start[used] == CtrlZ)) {
            // The piece was too short to finish the code, or the text has ended.
            KeepRest(stream, start.substr(used));
            return;
        }
        piece.remove_prefix(used - held);
    }
    std::size_t used = ConvertInto(piece, true, converted);
    KeepRest(stream, piece.substr(used));
}

void FinishStream(Stream& stream, std::string& converted)
{
    if (!stream.Ended)
        ConvertInto({stream.Held, stream.HeldLength}, false, converted);
    stream.HeldLength = 0;
    stream.Ended = true;
}

} // namespace at2ansi
