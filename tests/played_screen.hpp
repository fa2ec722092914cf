// The screens that texts play, for holding --reverse to its contract: an
// ANSI text played with its at-signs as characters, and an at-sign text
// converted with no option and played, compared cell for cell.
#pragma once

#include "lib/screen/screen.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace at2ansi::testing {

using PlayedRows = std::vector<std::vector<Cell>>;

// The rows an ANSI text plays at `width`, every byte played; where
// `ctrlZEnds`, a Ctrl-Z ends the text, as it ends a DOS file.
PlayedRows PlayAnsi(std::string_view ansi, int width, bool ctrlZEnds = true);

// The rows an at-sign text's default conversion plays at `width`.
PlayedRows PlayAtSigns(std::string_view text, int width);

// What tells two screens apart, or empty where they show the same: each
// cell's character, background and blink, and its foreground but under a
// blank, rows up to the last that shows anything. Where `blankedCtrlZ`, a
// blank may stand for the Ctrl-Z glyph.
std::string DifferenceOf(const PlayedRows& expected, const PlayedRows& actual, bool blankedCtrlZ = false);

// A text's bytes with the unprintable ones escaped, for a failure's message.
std::string Escaped(std::string_view text);

} // namespace at2ansi::testing
