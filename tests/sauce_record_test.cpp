// The command's part in SAUCE records: the end of a pipe kept whatever the
// sizes of its reads.
#include "command/sauce_record.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace at2ansi {
namespace {

// A source that hands out `text` in reads of the sizes given, in turn.
struct PiecesSource {
    std::string Text;
    std::vector<std::size_t> Sizes;
    std::size_t At = 0, Turn = 0;
};

long ReadPieces(void* context, char* block, std::size_t capacity, int&)
{
    auto& source = *static_cast<PiecesSource*>(context);
    std::size_t size = std::min({source.Sizes[source.Turn++ % source.Sizes.size()], capacity,
                                 source.Text.size() - source.At});
    source.Text.copy(block, size, source.At);
    source.At += size;
    return static_cast<long>(size);
}

TEST(TailKeeper, KeepsTheLastBytesWhateverTheReads)
{
    const std::vector<std::size_t> sizes[] = {
        {1}, {7, 300}, {MostSauceBytes - 1}, {MostSauceBytes}, {MostSauceBytes + 1}, {40000, 3}, {5000, 9000, 1},
    };
    for (std::size_t total : {0, 100, 20000, 100000}) {
        std::string text;
        for (std::size_t i = 0; i < total; ++i)
            text += static_cast<char>(i * 7919 % 251);
        for (const auto& reads : sizes) {
            PiecesSource pieces{text, reads};
            static TailKeeper keeper;
            keeper = TailKeeper{{ReadPieces, &pieces}};
            static char block[64 * 1024];
            FailureLatch latch;
            InputStream input = SourceInput(KeepingTail(keeper), block, sizeof block, latch);
            ReadRestOfInput(input);
            std::size_t kept = std::min(total, MostSauceBytes);
            // Compared whole, as a mismatch of many bytes would print them all.
            EXPECT_TRUE(KeptTail(keeper) == std::string_view(text).substr(total - kept))
                << total << " bytes in reads of " << reads[0] << ": kept " << KeptTail(keeper).size();
        }
    }
}

} // namespace
} // namespace at2ansi
