// The single pass over the input: characters are copied into the pending
// output, at-signs go to the code recogniser, and the pending output goes
// to the output stream in batches. Where a block allows, the bulk sweep
// converts most of it at once.
#pragma once

#include <at2ansi/at2ansi.hpp>

namespace at2ansi {

struct InputStream;
struct OutputStream;

// Converts until the input's end test is true, then flushes what is left,
// writing the output that `options` asks for. Closing the streams is the
// caller's part.
void ConvertStream(InputStream& input, OutputStream& output, const Options& options);

} // namespace at2ansi
