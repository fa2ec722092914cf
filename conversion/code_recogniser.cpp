#include "code_recogniser.hpp"

#include "../io/input_stream.hpp"
#include "colour_sequence.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace at2ansi {

namespace {

constexpr char AtSign = '@';

void ReadCodeChar(InputStream& input, CodeChars& code, std::size_t position)
{
    if (ReadChar(input, code.Chars[position]))
        code.ReadCount = position + 1;
}

// Reads the three characters after the at-sign, and a fourth unless the
// third is an at-sign. Mostly they are all in the block at hand and can be
// taken in one move.
void ReadCodeChars(InputStream& input, CodeChars& code)
{
    if (!input.Latch->Set && input.End - input.Next >= 4) {
        std::memcpy(code.Chars + 1, input.Next, 4);
        std::size_t count = code.Chars[3] == AtSign ? 3 : 4;
        input.Next += count;
        code.ReadCount = 1 + count;
        return;
    }
    ReadCodeChar(input, code, 1);
    ReadCodeChar(input, code, 2);
    ReadCodeChar(input, code, 3);
    if (code.Chars[3] != AtSign)
        ReadCodeChar(input, code, 4);
}

constexpr std::int16_t NotHex = -1;

// The value of each byte as a hexadecimal digit, with a to z folded to upper
// case first. No other byte is folded, so bytes above 127 are never digits.
constexpr std::array<std::int16_t, 256> HexValues = [] {
    std::array<std::int16_t, 256> values{};
    values.fill(NotHex);
    for (int c = 0; c < 10; ++c)
        values['0' + c] = static_cast<std::int16_t>(c);
    for (int c = 0; c < 6; ++c)
        values['A' + c] = values['a' + c] = static_cast<std::int16_t>(10 + c);
    return values;
}();

std::int16_t HexValue(char c)
{
    return HexValues[static_cast<unsigned char>(c)];
}

bool IsLetter(char c, char upper)
{
    return c == upper || c == upper + ('a' - 'A');
}

} // namespace

void HandleCode(InputStream& input, PendingOutput& pending)
{
    CodeChars code{{AtSign}, 1};
    ReadCodeChars(input, code);
    if (code.Chars[3] != AtSign && code.Chars[4] != AtSign) {
        PassThroughSequence(code, 5, pending);
        return;
    }

    std::int16_t BackgroundIndex = HexValue(code.Chars[1]);
    if (BackgroundIndex == NotHex) {
        PassThroughSequence(code, 4, pending);
        return;
    }
    if (IsLetter(code.Chars[2], 'L')) {
        // @xLS@ clears the screen. @xL@ and its like are not codes and pass
        // through as ordinary text, so that no input vanishes.
        if (IsLetter(code.Chars[3], 'S'))
            AppendClearScreen(pending);
        else
            PassThroughSequence(code, 4, pending);
        return;
    }
    std::int16_t ForegroundIndex = HexValue(code.Chars[2]);
    if (ForegroundIndex == NotHex) {
        PassThroughSequence(code, 4, pending);
        return;
    }

    // A bright background (8 to 15) means blinking text on the dark form of
    // that colour. Done without a branch: which way it goes is unforeseeable.
    std::int16_t bright = BackgroundIndex & 8;
    BackgroundIndex = static_cast<std::int16_t>(BackgroundIndex - bright);
    ForegroundIndex = static_cast<std::int16_t>(ForegroundIndex + bright * (BlinkOffset / 8));
    AppendColourSequence(pending, ForegroundIndex, BackgroundIndex);
}

void PassThroughSequence(const CodeChars& code, std::size_t count, PendingOutput& pending)
{
    pending.AppendPadded<sizeof code.Chars>(code.Chars, std::min(count, code.ReadCount));
}

void AppendClearScreen(PendingOutput& pending)
{
    static constexpr char ClearScreen[] = "\x1b[2J";
    pending.AppendPadded<4>(ClearScreen, 4);
}

} // namespace at2ansi
