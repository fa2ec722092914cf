// The pipeline as the command wires it: an input block as large as a file's,
// an output block as large as what the reader takes at once, such as a pipe,
// and every set of options.
#include "block_conversion.hpp"
#include "lib/pipeline/pipeline.hpp"

#include <at2ansi/at2ansi.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace at2ansi {
namespace {

struct RecordingSink {
    std::string Text;
    std::vector<std::size_t> Writes;
};

std::size_t Record(void* context, const char* data, std::size_t size, int&)
{
    auto& sink = *static_cast<RecordingSink*>(context);
    sink.Text.append(data, size);
    sink.Writes.push_back(size);
    return size;
}

RecordingSink ConvertThroughPipeline(std::string_view text, const Options& options, std::size_t outputBlockSize)
{
    RecordingSink sink;
    testing::ConvertThroughBlocksInto(text, 128 * 1024, outputBlockSize, StagingSize(outputBlockSize),
                                      [] { return std::size_t{1} << 30; }, options, {Record, &sink});
    return sink;
}

std::string BoxArt(std::size_t length)
{
    std::mt19937 random(7);
    std::string text;
    while (text.size() < length) {
        text += "@1F@";
        for (int i = 0; i < 30; ++i)
            text += i % 3 == 0 ? static_cast<char>(0xB0 + random() % 44) : 'x';
        text += "\r\n";
    }
    return text;
}

Options OptionSet(bool utf8, bool vga)
{
    Options options;
    options.Utf8 = utf8;
    options.Vga = vga;
    return options;
}

// A reader that takes a block at a time, such as a pipe, is never handed
// more at once: not by the UTF-8 stage, whose forms take up to three bytes
// a character, nor by a long plain run handed on uncopied.
TEST(Pipeline, NoWriteIsLargerThanTheOutputBlock)
{
    struct Case {
        const char* Name;
        std::string Text;
    };
    const Case cases[] = {{"plain", std::string(300000, 'x')}, {"box art", BoxArt(300000)}};
    for (const Case& c : cases)
        for (bool utf8 : {false, true})
            for (bool vga : {false, true})
                for (std::size_t block : {4096u, 65536u}) {
                    Options options = OptionSet(utf8, vga);
                    RecordingSink sink = ConvertThroughPipeline(c.Text, options, block);
                    std::string where = std::string(c.Name) + (utf8 ? " -u" : "") + (vga ? " --vga" : "") +
                                        ", block " + std::to_string(block);
                    EXPECT_EQ(sink.Text, Convert(c.Text, options)) << where;
                    EXPECT_LE(*std::max_element(sink.Writes.begin(), sink.Writes.end()), block) << where;
                }
}

// Plain text goes out in whole blocks, not in the pending output's small
// batches, and the last write holds the rest.
TEST(Pipeline, PlainTextGoesOutInWholeBlocks)
{
    std::string text(10 * 4096 + 100, 'y');
    RecordingSink sink = ConvertThroughPipeline(text, {}, 4096);
    EXPECT_EQ(sink.Text, text);
    ASSERT_GE(sink.Writes.size(), 2u);
    for (std::size_t i = 0; i + 1 < sink.Writes.size(); ++i)
        EXPECT_EQ(sink.Writes[i], 4096u) << "write " << i;
}

} // namespace
} // namespace at2ansi
