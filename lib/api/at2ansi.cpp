#include <at2ansi/at2ansi.hpp>

#include "../streams/input_stream.hpp"
#include "../streams/output_stream.hpp"
#include "../conversion/code_page.hpp"
#include "../conversion/driver.hpp"

#include <algorithm>
#include <functional>

namespace at2ansi {

namespace {

// The converter's sinks take everything they are given, or throw.
template <typename Sink>
std::size_t WriteToSink(void* context, const char* data, std::size_t size, int&)
{
    (*static_cast<Sink*>(context))(data, size);
    return size;
}

enum class Piece { Middle, Last };

// Converts `text` and hands the result to `sink`, called with a pointer and
// a length; after the last piece the text is ended as the options ask.
// Returns how much of the text was used: less than all when it stopped at a
// Ctrl-Z or, in a piece with more to come, at a code that the next piece
// may finish.
template <typename Sink>
std::size_t ConvertInto(std::string_view text, Piece piece, const Options& options, TextState& state, Sink& sink)
{
    char block[16 * 1024];
    char staging[3 * 4096 + StoreSlack];
    OutputSink destination{WriteToSink<Sink>, &sink};
    Utf8Stage utf8{destination, staging};
    if (options.Utf8)
        destination = Utf8Sink(utf8);
    FailureLatch latch;
    InputStream input = piece == Piece::Middle ? PieceInput(text.data(), text.size(), latch)
                                               : MemoryInput(text.data(), text.size(), latch);
    OutputStream output = SinkOutput(destination, block, sizeof block, latch);
    ConvertStream(input, output, options, state);
    if (piece == Piece::Last)
        EndText(output, options, state);
    DrainOutput(output);
    return text.size() - UnreadInput(input).size();
}

bool Overlaps(std::string_view piece, const std::string& text)
{
    std::less<const char*> before;
    return !piece.empty() && before(piece.data(), text.data() + text.size()) &&
           !before(piece.data() + piece.size(), text.data() + 1);
}

// Hands `work` a sink that appends to `converted`; should appending throw,
// `converted` goes back to the length it had.
template <typename Work>
void AppendOrRollBack(std::string& converted, Work work)
{
    std::size_t before = converted.size();
    try {
        work([&](std::string_view text) { converted.append(text); });
    } catch (...) {
        converted.resize(before);
        throw;
    }
}

} // namespace

std::string Convert(std::string_view text, const Options& options)
{
    std::string converted;
    converted.reserve(text.size());
    auto append = [&](const char* data, std::size_t size) { converted.append(data, size); };
    TextState state;
    ConvertInto(text, Piece::Last, options, state, append);
    return converted;
}

void Converter::ConvertPiece(std::string_view piece, std::string& converted)
{
    if (Overlaps(piece, converted)) {
        // Appending may move the text that the piece lies in.
        ConvertPiece(std::string(piece), converted);
        return;
    }
    AppendOrRollBack(converted, [&](auto append) { ConvertPiece(piece, append); });
}

void Converter::Finish(std::string& converted)
{
    AppendOrRollBack(converted, [&](auto append) { Finish(append); });
}

void Converter::ConvertTo(std::string_view piece, SinkRef sink)
{
    // Worked on a copy, so that a sink that throws leaves the converter as it was.
    Progress next = Now;
    if (next.Ended)
        return;
    TextState state{next.Started, next.ColourSet};
    auto write = [&](const char* data, std::size_t size) { sink.Write(sink.Context, data, size); };
    // Keeps what is left of a piece: a held-back code, or nothing after a Ctrl-Z.
    auto keepRest = [&](std::string_view rest) {
        next.Started = state.Started;
        next.ColourSet = state.ColourSet;
        next.HeldLength = 0;
        if (!rest.empty() && rest.front() == CtrlZ)
            next.Ended = true;
        else
            next.HeldLength = rest.copy(next.Held, sizeof next.Held);
        Now = next;
    };
    if (next.HeldLength > 0) {
        // Finish the held code with the first characters of the piece.
        char joined[sizeof next.Held + LongestCode];
        std::size_t held = next.HeldLength;
        std::copy_n(next.Held, held, joined);
        std::string_view start(joined, held + piece.copy(joined + held, LongestCode));
        std::size_t used = ConvertInto(start, Piece::Middle, Choices, state, write);
        if (used < held || (used < start.size() && start[used] == CtrlZ)) {
            // The piece was too short to finish the code, or the text has ended.
            keepRest(start.substr(used));
            return;
        }
        piece.remove_prefix(used - held);
    }
    std::size_t used = ConvertInto(piece, Piece::Middle, Choices, state, write);
    keepRest(piece.substr(used));
}

void Converter::FinishTo(SinkRef sink)
{
    auto write = [&](const char* data, std::size_t size) { sink.Write(sink.Context, data, size); };
    // After a Ctrl-Z nothing is held, and only the text's end is written.
    TextState state{Now.Started, Now.ColourSet};
    ConvertInto({Now.Held, Now.HeldLength}, Piece::Last, Choices, state, write);
    Now = Progress{};
}

} // namespace at2ansi
