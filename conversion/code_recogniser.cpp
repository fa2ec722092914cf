#include "code_recogniser.hpp"

#include "../io/input_stream.hpp"
#include "colour_sequence.hpp"

#include <algorithm>
#include <cstdint>

namespace at2ansi {

namespace {

constexpr char AtSign = '@';

void ReadCodeChar(InputStream& input, CodeChars& code, std::size_t position)
{
    if (ReadChar(input, code.Chars[position]))
        code.ReadCount = position + 1;
}

// Only a to z are folded; every other byte, those above 127 included, stays.
char FoldToUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

std::int16_t HexValue(char c)
{
    return static_cast<std::int16_t>(c <= '9' ? c - '0' : c - 'A' + 10);
}

} // namespace

void HandleCode(InputStream& input, PendingOutput& pending)
{
    CodeChars code{{AtSign}, 1};
    ReadCodeChar(input, code, 1);
    ReadCodeChar(input, code, 2);
    ReadCodeChar(input, code, 3);
    if (code.Chars[3] != AtSign) {
        ReadCodeChar(input, code, 4);
        if (code.Chars[4] != AtSign) {
            PassThroughSequence(code, 5, pending);
            return;
        }
    }

    char first = FoldToUpper(code.Chars[1]);
    if (!IsHexDigit(first)) {
        PassThroughSequence(code, 4, pending);
        return;
    }
    std::int16_t BackgroundIndex = HexValue(first);

    char second = FoldToUpper(code.Chars[2]);
    if (second == 'L') {
        // @xLS@ clears the screen. @xL@ and its like are not codes and pass
        // through as ordinary text, so that no input vanishes.
        if (FoldToUpper(code.Chars[3]) == 'S')
            AppendClearScreen(pending);
        else
            PassThroughSequence(code, 4, pending);
        return;
    }
    if (!IsHexDigit(second)) {
        PassThroughSequence(code, 4, pending);
        return;
    }
    std::int16_t ForegroundIndex = HexValue(second);

    // A bright background means blinking text on the dark form of that colour.
    if (BackgroundIndex >= 8) {
        BackgroundIndex -= 8;
        ForegroundIndex += BlinkOffset;
    }
    SequenceText sequence;
    StartForegroundCode(sequence, ForegroundIndex);
    FinishBackgroundCode(sequence, BackgroundIndex, pending);
}

void PassThroughSequence(const CodeChars& code, std::size_t count, PendingOutput& pending)
{
    pending.Append(code.Chars, std::min(count, code.ReadCount));
}

void AppendClearScreen(PendingOutput& pending)
{
    pending.Append("\x1b[2J");
}

} // namespace at2ansi
