/*
 * Plays a text byte by byte on a Screen, which hands its rows to a callback that copies them, and
 * compares two sets of rows cell by cell. An at-sign text goes through Convert first and is then
 * played the same way. The comparison drops blank rows at the end, requires equal row counts, and
 * then describes the first cell that differs.
 */
#include "played_screen.hpp"

#include <at2ansi/at2ansi.hpp>

#include <cstdio>

namespace at2ansi::testing {

namespace {

void KeepRow(void* context, const Cell* cells, int width, int)
{
    static_cast<PlayedRows*>(context)->emplace_back(cells, cells + width);
}

bool ShowsAnything(const Cell& cell)
{
    // Foreground is left out, since a blank without blink or background looks the same in any
    // colour.
    return cell.Char != ' ' || cell.Background != 0 || cell.Blink;
}

std::size_t RowsShown(const PlayedRows& rows)
{
    std::size_t count = rows.size();
    while (count > 0) {
        bool shows = false;
        for (const Cell& cell : rows[count - 1])
            shows = shows || ShowsAnything(cell);
        if (shows)
            break;
        --count;
    }
    return count;
}

bool SameCell(const Cell& expected, const Cell& actual, bool blankedCtrlZ)
{
    // The allowance goes one way: a Ctrl-Z expected and a blank played, not the reverse.
    bool character = expected.Char == actual.Char || (blankedCtrlZ && expected.Char == 26 && actual.Char == ' ');
    return character && expected.Background == actual.Background && expected.Blink == actual.Blink &&
           (actual.Char == ' ' || expected.Foreground == actual.Foreground);
}

std::string Described(const Cell& cell)
{
    char text[40];
    std::snprintf(text, sizeof text, "%02x fg %d bg %d%s", cell.Char, cell.Foreground, cell.Background,
                  cell.Blink ? " blink" : "");
    return text;
}

} // namespace

PlayedRows PlayAnsi(std::string_view ansi, int width, bool ctrlZEnds)
{
    PlayedRows rows;
    Screen screen = MakeScreen(width, {KeepRow, &rows});
    for (char c : ansi) {
        if (ctrlZEnds && c == 26)
            break;
        PutByte(screen, static_cast<unsigned char>(c));
    }
    FinishScreen(screen);
    return rows;
}

PlayedRows PlayAtSigns(std::string_view text, int width)
{
    // Ctrl-Z does not end the play here, so one left in the converted text is played like any
    // other byte.
    return PlayAnsi(Convert(text), width, false);
}

std::string DifferenceOf(const PlayedRows& expected, const PlayedRows& actual, bool blankedCtrlZ)
{
    const std::size_t rows = RowsShown(expected);
    // Equal counts keep actual[row] in range below. Columns are not checked, so both screens must
    // have been played at the same width.
    if (RowsShown(actual) != rows)
        return "rows shown: expected " + std::to_string(rows) + ", got " + std::to_string(RowsShown(actual));
    for (std::size_t row = 0; row < rows; ++row)
        for (std::size_t column = 0; column < expected[row].size(); ++column)
            if (!SameCell(expected[row][column], actual[row][column], blankedCtrlZ))
                return "row " + std::to_string(row) + " column " + std::to_string(column) + ": expected " +
                       Described(expected[row][column]) + ", got " + Described(actual[row][column]);
    return {};
}

std::string Escaped(std::string_view text)
{
    std::string escaped;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, so that a real one cannot be mistaken for the start of an
        // escape.
        if (byte >= 32 && byte < 127 && byte != '\\') {
            escaped += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            escaped += hex;
        }
    }
    return escaped;
}

} // namespace at2ansi::testing
