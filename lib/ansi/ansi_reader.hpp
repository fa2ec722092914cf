// The reader of ECMA-48 text: bytes in, one at a time, and what each means
// out, once it is known: a character, a control character, or a whole
// sequence. It knows nothing of what plays the text (cells, colours, a
// window), so that a screen and any other reader of ANSI text share it. It
// names the sequences that the PC's ANSI driver knew, and the colon groups
// of SGR that today's editors write; any other it reads to its end and drops.
#pragma once

#include <cstdint>
#include <span>

namespace at2ansi {

// A parameter's digits count up to this and no further.
inline constexpr std::uint16_t LargestParameter = 9999;

enum class AnsiEventKind : std::uint8_t {
    None,            // the byte belongs to a sequence not yet ended
    Text,            // Byte is a character
    Control,         // Byte is a control character, or 127: ESC starts a sequence instead
    SelectRendition, // SGR, its Parameters
    CursorUp,        // by Count rows
    CursorDown,
    CursorForward,   // by Count columns
    CursorBack,
    CursorPosition,  // to Row and Column
    SaveCursor,
    RestoreCursor,
    EraseInLine,     // Part: from the cursor on (0), up to it (1), or all (2)
    EraseInDisplay,
    Ignored,         // a sequence that ended and means nothing here
};

struct AnsiEvent {
    AnsiEventKind Kind = AnsiEventKind::None;
    unsigned char Byte = 0; // of Text and Control
    int Count = 0;          // of the cursor's moves: 1 at least
    int Part = 0;           // of the erases: 0 to 2
    int Row = 0;            // of CursorPosition, both from 0 at the top left
    int Column = 0;
    // Of SelectRendition: one at least, a missing one 0, MostParameters at
    // most. They lie in the reader, and hold until it reads the next byte.
    std::span<const std::uint16_t> Parameters{};
    // Of SelectRendition: bit i set where parameter i follows a colon, not a
    // semicolon, and so belongs to the group of the one before it.
    std::uint16_t Joined = 0;
};

// Where the reader has got to in a sequence: its parameters so far, up to a few.
struct AnsiReader {
    enum class State : std::uint8_t { Text, Escape, EscapeIntermediate, Control } Now = State::Text;
    static constexpr int MostParameters = 16;
    std::uint16_t Parameters[MostParameters];
    int Count = 0;          // parameters begun
    std::uint16_t Joined = 0; // as the event's: which parameters a colon began
    bool Private = false;   // one of '<=>?' among them: not a sequence the PC knew
    bool Intermediate = false;
};

static_assert(AnsiReader::MostParameters <= 16, "a bit of Joined for each parameter");

// The bytes that are read as control characters: those below 32, and 127.
constexpr bool IsControlByte(unsigned char byte)
{
    return byte < 32 || byte == 127;
}

// Whether the reader is within no sequence, so that a byte of 32 to 126, or
// above 127, is a character: fast paths take such bytes without it.
inline bool BetweenSequences(const AnsiReader& reader)
{
    return reader.Now == AnsiReader::State::Text;
}

// Reads the next byte.
AnsiEvent ReadAnsi(AnsiReader& reader, unsigned char byte);

} // namespace at2ansi
