// The ANSI reader on its own: bytes in, the events they mean out.
#include "lib/ansi/ansi_reader.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace at2ansi {
namespace {

std::string ByteName(unsigned char byte)
{
    if (byte > 32 && byte < 127)
        return std::string(1, static_cast<char>(byte));
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02x", byte);
    return hex;
}

std::string Describe(const AnsiEvent& event)
{
    switch (event.Kind) {
    case AnsiEventKind::None:
        return "none";
    case AnsiEventKind::Text:
        return "text " + ByteName(event.Byte);
    case AnsiEventKind::Control:
        return "control " + ByteName(event.Byte);
    case AnsiEventKind::SelectRendition: {
        std::string text = "sgr";
        for (std::size_t at = 0; at < event.Parameters.size(); ++at)
            text += (event.Joined >> at & 1 ? ":" : " ") + std::to_string(event.Parameters[at]);
        return text;
    }
    case AnsiEventKind::CursorUp:
        return "up " + std::to_string(event.Count);
    case AnsiEventKind::CursorDown:
        return "down " + std::to_string(event.Count);
    case AnsiEventKind::CursorForward:
        return "forward " + std::to_string(event.Count);
    case AnsiEventKind::CursorBack:
        return "back " + std::to_string(event.Count);
    case AnsiEventKind::CursorPosition:
        return "position " + std::to_string(event.Row) + "," + std::to_string(event.Column);
    case AnsiEventKind::SaveCursor:
        return "save";
    case AnsiEventKind::RestoreCursor:
        return "restore";
    case AnsiEventKind::EraseInLine:
        return "erase line " + std::to_string(event.Part);
    case AnsiEventKind::EraseInDisplay:
        return "erase display " + std::to_string(event.Part);
    case AnsiEventKind::Ignored:
        return "ignored";
    }
    return "?";
}

// The events of `bytes`, read from a fresh reader, those of bytes that only
// carry a sequence on left out.
std::vector<std::string> Events(std::string_view bytes)
{
    AnsiReader reader;
    std::vector<std::string> events;
    for (char c : bytes) {
        AnsiEvent event = ReadAnsi(reader, static_cast<unsigned char>(c));
        if (event.Kind != AnsiEventKind::None)
            events.push_back(Describe(event));
    }
    return events;
}

struct Case {
    std::string_view Bytes;
    std::vector<std::string> Expected;
};

void ExpectEvents(const std::vector<Case>& cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(Events(c.Bytes), c.Expected) << "bytes: " << testing::PrintToString(std::string(c.Bytes));
}

TEST(AnsiReader, TextAndControlCharacters)
{
    ExpectEvents({
        {"A ~", {"text A", "text 0x20", "text ~"}},
        {"\x80\xff", {"text 0x80", "text 0xff"}},
        {"\r\n\t\b\x07\x01\x1a\x7f", {"control 0x0d", "control 0x0a", "control 0x09", "control 0x08",
                                      "control 0x07", "control 0x01", "control 0x1a", "control 0x7f"}},
    });
}

TEST(AnsiReader, SelectRenditionKeepsEveryParameter)
{
    ExpectEvents({
        {"\x1b[m", {"sgr 0"}},
        {"\x1b[0m", {"sgr 0"}},
        {"\x1b[1;5;33;44m", {"sgr 1 5 33 44"}},
        {"\x1b[;5m", {"sgr 0 5"}},          // a missing parameter is 0
        {"\x1b[1;m", {"sgr 1 0"}},
        {"\x1b[;m", {"sgr 0 0"}},
        {"\x1b[38;5;208m", {"sgr 38 5 208"}},
        {"\x1b[5;5m\x1b[m", {"sgr 5 5", "sgr 0"}}, // nothing carries into the next sequence
        {"\x1b[0042m", {"sgr 42"}},
        {"\x1b[12345;99999m", {"sgr 9999 9999"}}, // digits stop counting at the largest
        // Past the sixteenth parameter, the digits run on into the last.
        {"\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18m",
         {"sgr 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 9999"}},
        {"\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;1;7m", {"sgr 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 17"}},
    });
}

TEST(AnsiReader, ColonsGroupTheParametersOfSgrAlone)
{
    ExpectEvents({
        {"\x1b[38:5:1m", {"sgr 38:5:1"}},
        {"\x1b[1;38:2::10:20:30;4m", {"sgr 1 38:2:0:10:20:30 4"}}, // a missing one is 0 here too
        {"\x1b[48:5:7;38:5:9m", {"sgr 48:5:7 38:5:9"}},
        {"\x1b[:5m", {"sgr 0:5"}},
        {"\x1b[4:m", {"sgr 4:0"}},
        {"\x1b[38:5:1m\x1b[5m", {"sgr 38:5:1", "sgr 5"}}, // no group carries into the next sequence
        // Past the sixteenth a colon begins nothing, and the digits run on into the last.
        {"\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16:2m", {"sgr 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 162"}},
        // Any other sequence with a colon is none that the PC knew.
        {"\x1b[1:2HA", {"ignored", "text A"}},
        {"\x1b[2:J", {"ignored"}},
        {"\x1b[3:C", {"ignored"}},
    });
}

TEST(AnsiReader, CursorMovesAndPlaces)
{
    ExpectEvents({
        {"\x1b[A", {"up 1"}},
        {"\x1b[0A", {"up 1"}}, // a count of 0 is 1
        {"\x1b[3B", {"down 3"}},
        {"\x1b[12C", {"forward 12"}},
        {"\x1b[2;7D", {"back 2"}},
        {"\x1b[99999A", {"up 9999"}},
        {"\x1b[H", {"position 0,0"}},
        {"\x1b[5;10H", {"position 4,9"}},
        {"\x1b[0;0f", {"position 0,0"}},
        {"\x1b[;7f", {"position 0,6"}},
        {"\x1b[3H", {"position 2,0"}},
        {"\x1b[s\x1b[1;2u", {"save", "restore"}},
    });
}

TEST(AnsiReader, ErasesTakeTheirPartOrNone)
{
    ExpectEvents({
        {"\x1b[K", {"erase line 0"}},
        {"\x1b[0K", {"erase line 0"}},
        {"\x1b[1K", {"erase line 1"}},
        {"\x1b[2;5K", {"erase line 2"}},
        {"\x1b[3K", {"ignored"}},
        {"\x1b[J", {"erase display 0"}},
        {"\x1b[1J", {"erase display 1"}},
        {"\x1b[2J", {"erase display 2"}},
        {"\x1b[9J", {"ignored"}},
    });
}

TEST(AnsiReader, SequencesThePcDidNotKnowAreDropped)
{
    ExpectEvents({
        {"\x1b[?25hA", {"ignored", "text A"}},
        {"\x1b[?2J", {"ignored"}},
        {"\x1b[>1m", {"ignored"}},
        {"\x1b[1=m", {"ignored"}},
        {"\x1b[1 m", {"ignored"}},        // an intermediate
        {"\x1b[2!pA", {"ignored", "text A"}},
        {"\x1b[5n", {"ignored"}},          // a final that names nothing here
        {"\x1b[1~", {"ignored"}},
        {"\x1b" "cA", {"ignored", "text A"}}, // ESC and a final
        {"\x1b(BX", {"ignored", "text X"}},    // ESC, an intermediate and a final
        {"\x1b( #0X", {"ignored", "text X"}},
        {"\x1b\x1b\x1b[1m", {"sgr 1"}},        // ESC after ESC starts it again
    });
}

TEST(AnsiReader, AByteThatCannotStandInASequenceEndsItAsText)
{
    ExpectEvents({
        {"\x1b[1\nA", {"control 0x0a", "text A"}},
        {"\x1b[1;3\x80m", {"text 0x80", "text m"}},
        {"\x1b[\x7f", {"control 0x7f"}},
        {"\x1b[1 \r", {"control 0x0d"}},
        {"\x1b[3\x1b[1m", {"sgr 1"}},
        {"\x1b\x80", {"text 0x80"}},
        {"\x1b\t", {"control 0x09"}},
        {"\x1b(\r", {"control 0x0d"}},
        {"\x1b(\x1b[2J", {"erase display 2"}},
    });
}

TEST(AnsiReader, SaysWhenItIsBetweenSequences)
{
    AnsiReader reader;
    EXPECT_TRUE(BetweenSequences(reader));
    for (unsigned char byte : std::string_view("\x1b[1;3")) {
        EXPECT_EQ(ReadAnsi(reader, byte).Kind, AnsiEventKind::None);
        EXPECT_FALSE(BetweenSequences(reader));
    }
    EXPECT_EQ(ReadAnsi(reader, 'm').Kind, AnsiEventKind::SelectRendition);
    EXPECT_TRUE(BetweenSequences(reader));
}

} // namespace
} // namespace at2ansi
