// The single pass over the input: characters are copied into the pending
// output, at-signs go to the code recogniser, and the pending output goes
// to the output stream in batches. Where a block allows, the bulk sweep
// converts most of it at once.
#pragma once

#include <at2ansi/at2ansi.hpp>

namespace at2ansi {

struct InputStream;
struct OutputStream;

// How far a text has got, across the pieces it may come in.
struct TextState {
    bool Started = false;   // its first character has been converted
    bool ColourSet = false; // it has set a colour
};

// Converts until the input's end test is true, then flushes what is left,
// writing the output that `options` asks for, and starting the text as they
// ask before its first character. Closing the streams is the caller's part.
void ConvertStream(InputStream& input, OutputStream& output, const Options& options, TextState& text);

// Ends a converted text as the options ask.
void EndText(OutputStream& output, const Options& options, const TextState& text);

} // namespace at2ansi
