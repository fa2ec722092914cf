#include "lib/conversion/driver.hpp"
#include "lib/streams/input_stream.hpp"
#include "lib/streams/output_stream.hpp"

#include <at2ansi/at2ansi.hpp>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace at2ansi {
namespace {

// Keeps every write apart, and can refuse everything after a given byte.
struct RecordingSink {
    std::string Text;
    std::vector<std::size_t> Writes;
    std::size_t Accepts = std::string::npos;
};

std::size_t Record(void* context, const char* data, std::size_t size, int& error)
{
    auto& sink = *static_cast<RecordingSink*>(context);
    std::size_t taken = std::min(size, sink.Accepts - sink.Text.size());
    sink.Text.append(data, taken);
    sink.Writes.push_back(size);
    if (taken < size)
        error = ENOSPC;
    return taken;
}

// Hands the input over a few bytes at a time, as a pipe or a terminal may.
struct TrickleSource {
    std::string Text;
    std::size_t Position = 0;
    std::size_t Piece = 3;
};

long Trickle(void* context, char* block, std::size_t capacity, int&)
{
    auto& source = *static_cast<TrickleSource*>(context);
    std::size_t count = std::min({capacity, source.Piece, source.Text.size() - source.Position});
    source.Text.copy(block, count, source.Position);
    source.Position += count;
    return static_cast<long>(count);
}

// Converts with an output block too small for the bulk path, so that the
// character loop does the work.
RecordingSink ConvertByCharacters(const std::string& text, FailureLatch& latch,
                                  std::size_t accepts = std::string::npos)
{
    RecordingSink sink;
    sink.Accepts = accepts;
    char outputBlock[128];
    InputStream input = MemoryInput(text.data(), text.size(), latch);
    OutputStream output = SinkOutput({Record, &sink}, outputBlock, sizeof outputBlock, latch);
    TextState state;
    ConvertStream(input, output, Options{}, state);
    DrainOutput(output);
    return sink;
}

TEST(Driver, CtrlZEndsTheInput)
{
    EXPECT_EQ(Convert(std::string("ab\x1a" "cd@1F@")), "ab");
    EXPECT_EQ(Convert(std::string("\x1a" "cd")), "");
    EXPECT_EQ(Convert(std::string("@0F@\x1a@CLS@")), "\x1b[0;1m");
}

TEST(Driver, EveryOtherBytePassesUnchanged)
{
    std::string all;
    for (int c = 0; c < 256; ++c)
        if (c != '@' && c != 26)
            all += static_cast<char>(c);
    all += "\r\n\r\n";
    EXPECT_EQ(Convert(all), all);
    EXPECT_EQ(Convert(""), "");
}

TEST(Driver, AFailedWriteKeepsWhatWasTakenAndStops)
{
    std::string text = std::string(1000, 'y') + "@1E@" + std::string(10, 'z');
    FailureLatch latch;
    RecordingSink sink = ConvertByCharacters(text, latch, 150);
    EXPECT_TRUE(latch.Set);
    EXPECT_EQ(sink.Text, std::string(150, 'y'));
    // The write that failed was the last one offered.
    std::size_t offered = 0;
    for (std::size_t size : sink.Writes)
        offered += size;
    EXPECT_LT(offered - sink.Writes.back(), 150u);
}

TEST(Driver, AFailedWriteStopsTheBulkPathToo)
{
    TrickleSource source{std::string(100000, 'y') + "@1E@" + std::string(10, 'z'), 0, 1000};
    std::string block(1000, '\0');
    char outputBlock[1024]; // large enough for the bulk path
    FailureLatch latch;
    RecordingSink sink;
    sink.Accepts = 5000;
    InputStream input = SourceInput({Trickle, &source}, block.data(), block.size(), latch);
    OutputStream output = SinkOutput({Record, &sink}, outputBlock, sizeof outputBlock, latch);
    TextState state;
    ConvertStream(input, output, Options{}, state);
    EXPECT_TRUE(latch.Set);
    EXPECT_EQ(sink.Text, std::string(5000, 'y'));
    // Nothing more was read once the write had failed: at most what the sink
    // took, and a block of each stream beyond it.
    EXPECT_LE(source.Position, 5000u + sizeof outputBlock + block.size());
}

// Fails one write part-way, as a socket with a send time-out or a
// non-blocking pipe may, and takes everything before and after it.
struct FailOnceSink {
    std::string Text;
    std::size_t FailAt; // the byte at which the one failure comes
    bool Failed = false;
};

std::size_t FailOnce(void* context, const char* data, std::size_t size, int& error)
{
    auto& sink = *static_cast<FailOnceSink*>(context);
    std::size_t taken = size;
    if (!sink.Failed && sink.Text.size() + size > sink.FailAt) {
        sink.Failed = true;
        taken = sink.FailAt - sink.Text.size();
        error = EAGAIN;
    }
    sink.Text.append(data, taken);
    return taken;
}

TEST(Driver, AWriteThatFailsOnceLeavesACleanPrefix)
{
    std::string screens, longRuns;
    for (int i = 0; i < 6000; ++i)
        screens += "@1E@line " + std::to_string(i) + " @07@";
    for (int i = 0; i < 8; ++i)
        longRuns += "@4F@" + std::string(40000, 'r');
    struct Case {
        const char* Name;
        const std::string& Text;
        std::size_t FailAt;
    };
    // Short runs go through the output's block; long ones are written
    // straight from the input's block.
    const Case cases[] = {{"through the block", screens, 5000}, {"straight from the input", longRuns, 50000}};
    for (const Case& c : cases) {
        TrickleSource source{c.Text, 0, 4096};
        std::string block(4096, '\0');
        char outputBlock[1024]; // large enough for the bulk path
        FailureLatch latch;
        FailOnceSink sink{{}, c.FailAt};
        InputStream input = SourceInput({Trickle, &source}, block.data(), block.size(), latch);
        OutputStream output = SinkOutput({FailOnce, &sink}, outputBlock, sizeof outputBlock, latch);
        TextState state;
        ConvertStream(input, output, Options{}, state);
        DrainOutput(output); // as closing does
        EXPECT_TRUE(latch.Set) << c.Name;
        EXPECT_GE(sink.Text.size(), c.FailAt) << c.Name;
        EXPECT_EQ(sink.Text, Convert(c.Text).substr(0, sink.Text.size())) << c.Name;
    }
}

TEST(Driver, InputArrivingInPiecesConvertsTheSame)
{
    std::string text = "plain @1E@ text @CLS@ and @zz@ and @12x@ then @1";
    for (std::size_t piece : {1, 2, 3, 5, 7}) {
        TrickleSource source{text, 0, piece};
        char block[8], outputBlock[8];
        FailureLatch latch;
        RecordingSink sink;
        InputStream input = SourceInput({Trickle, &source}, block, sizeof block, latch);
        OutputStream output = SinkOutput({Record, &sink}, outputBlock, sizeof outputBlock, latch);
        TextState state;
        ConvertStream(input, output, Options{}, state);
        DrainOutput(output);
        EXPECT_EQ(sink.Text, Convert(text)) << "pieces of " << piece;
    }
}

} // namespace
} // namespace at2ansi
