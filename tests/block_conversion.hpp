// Runs the converter's stream path as a pipe feeds it: the input handed
// over in pieces whose sizes `nextPiece` picks, read into a block of
// `blockSize`, the output gathered in a block of `outputBlockSize`.
#pragma once

#include "lib/streams/output_stream.hpp"

#include <at2ansi/at2ansi.hpp>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace at2ansi::testing {

std::string ConvertThroughBlocks(std::string_view text, std::size_t blockSize, std::size_t outputBlockSize,
                                 const std::function<std::size_t()>& nextPiece, const Options& options = {});

// The same into `sink`, through a staging block of `stagingSize`.
void ConvertThroughBlocksInto(std::string_view text, std::size_t blockSize, std::size_t outputBlockSize,
                              std::size_t stagingSize, const std::function<std::size_t()>& nextPiece,
                              const Options& options, OutputSink sink);

} // namespace at2ansi::testing
