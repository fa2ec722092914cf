#include "code_recogniser.hpp"

#include "../io/input_stream.hpp"
#include "colour_sequence.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace at2ansi {

namespace {

constexpr char AtSign = '@';

void ReadCodeChar(InputStream& input, CodeChars& code, std::size_t position)
{
    if (ReadChar(input, code.Chars[position]))
        code.ReadCount = position + 1;
}

constexpr std::int16_t NotHex = -1;

// The value of each byte as a hexadecimal digit, with a to z folded to upper
// case first. No other byte is folded, so bytes above 127 are never digits.
constexpr std::array<std::int8_t, 256> HexValues = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(NotHex);
    for (int c = 0; c < 10; ++c)
        values['0' + c] = static_cast<std::int8_t>(c);
    for (int c = 0; c < 6; ++c)
        values['A' + c] = values['a' + c] = static_cast<std::int8_t>(10 + c);
    return values;
}();

} // namespace

std::int16_t HexDigitValue(char c)
{
    return HexValues[static_cast<unsigned char>(c)];
}

bool IsLetter(char c, char upper)
{
    return c == upper || c == upper + ('a' - 'A');
}

void HandleCode(InputStream& input, PendingOutput& pending)
{
    CodeChars code{{AtSign}, 1};
    ReadCodeChar(input, code, 1);
    ReadCodeChar(input, code, 2);
    ReadCodeChar(input, code, 3);
    if (code.Chars[3] != AtSign)
        ReadCodeChar(input, code, 4);
    CodeText text = RecogniseCode(code.Chars, code.ReadCount);
    pending.Append(text.Text, text.Length);
}

CodeText RecogniseCode(const char* chars, std::size_t readCount)
{
    if (chars[3] != AtSign && chars[4] != AtSign)
        return PassThroughSequence(chars, 5, readCount);

    std::int16_t BackgroundIndex = HexDigitValue(chars[1]);
    if (BackgroundIndex == NotHex)
        return PassThroughSequence(chars, 4, readCount);
    if (IsLetter(chars[2], 'L')) {
        // @xLS@ clears the screen. @xL@ and its like are not codes and pass
        // through as ordinary text, so that no input vanishes.
        return IsLetter(chars[3], 'S') ? ClearScreenSequence() : PassThroughSequence(chars, 4, readCount);
    }
    std::int16_t ForegroundIndex = HexDigitValue(chars[2]);
    if (ForegroundIndex == NotHex)
        return PassThroughSequence(chars, 4, readCount);

    // A bright background (8 to 15) means blinking text on the dark form of
    // that colour. Done without a branch: which way it goes is unforeseeable.
    std::int16_t bright = BackgroundIndex & 8;
    BackgroundIndex = static_cast<std::int16_t>(BackgroundIndex - bright);
    ForegroundIndex = static_cast<std::int16_t>(ForegroundIndex + bright * (BlinkOffset / 8));
    const ColourSequence& sequence = ColourSequenceFor(ForegroundIndex, BackgroundIndex);
    return {sequence.Chars, sequence.Length};
}

CodeText PassThroughSequence(const char* chars, std::size_t count, std::size_t readCount)
{
    return {chars, std::min(count, readCount)};
}

CodeText ClearScreenSequence()
{
    static constexpr char ClearScreen[ColourSequenceWidth] = "\x1b[2J";
    return {ClearScreen, 4};
}

} // namespace at2ansi
