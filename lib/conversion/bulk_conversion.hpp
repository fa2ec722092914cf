// The fast path of the main loop. Where the input's block holds more than a
// few dozen characters and the output has a block of its own, the block is
// converted in one sweep: 64 characters at a time, their at-signs and
// Ctrl-Z found at once, plain runs copied whole and codes converted through
// tables that the recogniser of HandleCode fills once, all of it written
// straight into the output's block. The bytes are the same as the
// character loop's; only the batches handed to the output differ.
#pragma once

#include <at2ansi/at2ansi.hpp>

namespace at2ansi {

struct InputStream;
struct OutputStream;

bool CanConvertInBulk(const InputStream& input, const OutputStream& output, const Options& options);

// Converts the input's block up to its last few characters (or through
// them, when they and the text before them are plain), or up to a Ctrl-Z,
// which it leaves for the main loop's end test, in the form that
// `options` asks for. Stops early if a write fails. The pending output must
// be empty, and CanConvertInBulk true. Sets `colourSet` when it converts a
// colour code, where the options end a text that set one with a reset.
void ConvertInBulk(InputStream& input, OutputStream& output, const Options& options, bool& colourSet);

} // namespace at2ansi
