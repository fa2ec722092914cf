#include "ansi_reader.hpp"

#include <algorithm>

namespace at2ansi {

namespace {

constexpr unsigned char Escape = 27;

using Kind = AnsiEventKind;
using State = AnsiReader::State;

// What SGR without parameters means.
constexpr std::uint16_t Reset[] = {0};

constexpr bool IsIntermediate(unsigned char byte)
{
    return byte >= 0x20 && byte <= 0x2F;
}

constexpr bool IsParameterByte(unsigned char byte)
{
    return byte >= 0x30 && byte <= 0x3F;
}

constexpr bool IsFinal(unsigned char byte)
{
    return byte >= 0x40 && byte <= 0x7E;
}

// The bytes that may stand in an escape sequence; any other ends it unread.
constexpr bool InSequence(unsigned char byte)
{
    return byte >= 0x20 && byte <= 0x7E;
}

AnsiEvent ReadBetweenSequences(AnsiReader& reader, unsigned char byte)
{
    if (byte == Escape) {
        reader.Now = State::Escape;
        return {};
    }
    return {.Kind = IsControlByte(byte) ? Kind::Control : Kind::Text, .Byte = byte};
}

void StartControlSequence(AnsiReader& reader)
{
    reader = AnsiReader{};
    reader.Now = State::Control;
}

void TakeParameterByte(AnsiReader& reader, unsigned char byte)
{
    if (byte >= '0' && byte <= '9') {
        if (reader.Count == 0)
            reader.Parameters[reader.Count++] = 0;
        std::uint16_t& value = reader.Parameters[reader.Count - 1];
        value = static_cast<std::uint16_t>(std::min(value * 10 + (byte - '0'), int{LargestParameter}));
    } else if (byte == ';' || byte == ':') {
        if (reader.Count == 0)
            reader.Parameters[reader.Count++] = 0;
        if (reader.Count < AnsiReader::MostParameters) {
            if (byte == ':')
                reader.Joined |= static_cast<std::uint16_t>(1u << reader.Count);
            reader.Parameters[reader.Count++] = 0;
        }
    } else {
        // '<' to '?' belong to sequences that the PC did not know.
        reader.Private = true;
    }
}

// Parameter `index` of the sequence, or `fallback` where it is missing or 0.
int Parameter(const AnsiReader& reader, int index, int fallback)
{
    return index < reader.Count && reader.Parameters[index] != 0 ? reader.Parameters[index] : fallback;
}

AnsiEvent Erase(Kind kind, const AnsiReader& reader)
{
    int part = reader.Count > 0 ? reader.Parameters[0] : 0;
    return part <= 2 ? AnsiEvent{.Kind = kind, .Part = part} : AnsiEvent{.Kind = Kind::Ignored};
}

// What the control sequence that `final` ends means. Inline, so that a
// caller's choice on the event's kind folds into its choice on `final`.
inline AnsiEvent EndControlSequence(const AnsiReader& reader, unsigned char final)
{
    // Colons group the parameters of SGR alone: any other sequence with
    // one is none that the PC knew.
    if (reader.Private || reader.Intermediate || (reader.Joined != 0 && final != 'm'))
        return {.Kind = Kind::Ignored};
    int count = Parameter(reader, 0, 1);
    switch (final) {
    case 'm':
        return {.Kind = Kind::SelectRendition,
                .Parameters = reader.Count > 0 ? std::span(reader.Parameters, reader.Count) : std::span(Reset),
                .Joined = reader.Joined};
    case 'A':
        return {.Kind = Kind::CursorUp, .Count = count};
    case 'B':
        return {.Kind = Kind::CursorDown, .Count = count};
    case 'C':
        return {.Kind = Kind::CursorForward, .Count = count};
    case 'D':
        return {.Kind = Kind::CursorBack, .Count = count};
    case 'H':
    case 'f':
        return {.Kind = Kind::CursorPosition, .Row = count - 1, .Column = Parameter(reader, 1, 1) - 1};
    case 's':
        return {.Kind = Kind::SaveCursor};
    case 'u':
        return {.Kind = Kind::RestoreCursor};
    case 'K':
        return Erase(Kind::EraseInLine, reader);
    case 'J':
        return Erase(Kind::EraseInDisplay, reader);
    default:
        return {.Kind = Kind::Ignored};
    }
}

} // namespace

AnsiEvent ReadAnsi(AnsiReader& reader, unsigned char byte)
{
    switch (reader.Now) {
    case State::Text:
        return ReadBetweenSequences(reader, byte);
    case State::Escape:
        if (byte == '[') {
            StartControlSequence(reader);
            return {};
        }
        if (byte == Escape)
            return {};
        if (IsIntermediate(byte)) {
            reader.Now = State::EscapeIntermediate;
            return {};
        }
        break;
    case State::EscapeIntermediate:
        if (IsIntermediate(byte))
            return {};
        break;
    case State::Control:
        if (IsParameterByte(byte)) {
            TakeParameterByte(reader, byte);
            return {};
        }
        if (IsIntermediate(byte)) {
            reader.Intermediate = true;
            return {};
        }
        if (IsFinal(byte)) {
            reader.Now = State::Text;
            return EndControlSequence(reader, byte);
        }
        break;
    }
    // A byte that cannot stand where it is ends the sequence and is read as
    // text; a final byte ends it and is dropped with it.
    reader.Now = State::Text;
    return InSequence(byte) ? AnsiEvent{.Kind = Kind::Ignored} : ReadBetweenSequences(reader, byte);
}

} // namespace at2ansi
