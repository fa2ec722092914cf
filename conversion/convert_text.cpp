/*
 * Converts a text held in memory by running the stream converter between a memory input and a sink
 * that appends to a string.
 */
#include <at2ansi/at2ansi.hpp>

#include "../io/input_stream.hpp"
#include "../io/output_stream.hpp"
#include "driver.hpp"

namespace at2ansi {

namespace {

std::size_t AppendToString(void* context, const char* data, std::size_t size, int&)
{
    static_cast<std::string*>(context)->append(data, size);
    return size;
}

} // namespace

std::string Convert(std::string_view text)
{
    std::string converted;
    converted.reserve(text.size());
    char block[16 * 1024];
    FailureLatch latch;
    InputStream input = MemoryInput(text.data(), text.size(), latch);
    OutputStream output = SinkOutput({AppendToString, &converted}, block, sizeof block, latch);
    ConvertStream(input, output);
    // The output stream may still hold converted text in `block`, which would be missing from the
    // result without this.
    DrainOutput(output);
    return converted;
}

} // namespace at2ansi
