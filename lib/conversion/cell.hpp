// A character in its colours, as the PC's screen shows it: what the
// converted text makes of each cell, and what the at-sign writer reads back.
#pragma once

#include <cstdint>

namespace at2ansi {

struct Cell {
    unsigned char Char;     // its code page 437 character
    std::uint8_t Foreground; // 0 to 15
    std::uint8_t Background; // 0 to 7
    bool Blink;

    friend bool operator==(const Cell&, const Cell&) = default;
};

static_assert(sizeof(Cell) == 4);

// What a cell that nothing was written to shows.
inline constexpr Cell BlankCell{' ', 7, 0, false};

} // namespace at2ansi
