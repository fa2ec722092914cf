// The C interface's buffers: a buffer of at2ansi_bound's size holds all
// that converting and finishing write, whatever the title, the width or the
// text, and no write ever goes past the capacity given. Each buffer is
// allocated to its exact size, so that AddressSanitizer sees a write past
// it, and is followed by guard bytes that must stay as they are.
#include "random_screen.hpp"

#include "lib/api/buffer_sink.hpp"
#include "lib/screen/forms.hpp"
#include "lib/streams/output_stream.hpp"

#include <at2ansi/at2ansi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace at2ansi {
namespace {

constexpr char Guard = '\x5a';
constexpr std::size_t GuardSize = 64;

// A buffer of `size` bytes followed by its guard, each in an allocation of
// its own.
struct GuardedBuffer {
    std::unique_ptr<char[]> Bytes;
    std::unique_ptr<char[]> After;
    std::size_t Size;

    explicit GuardedBuffer(std::size_t size) : Bytes(new char[size + GuardSize]), After(new char[GuardSize]), Size(size)
    {
        std::fill_n(Bytes.get() + size, GuardSize, Guard);
        std::fill_n(After.get(), GuardSize, Guard);
    }

    bool GuardIntact() const
    {
        auto intact = [](const char* at) { return std::all_of(at, at + GuardSize, [](char c) { return c == Guard; }); };
        return intact(Bytes.get() + Size) && intact(After.get());
    }
};

int Collect(void* context, const char* data, std::size_t size)
{
    static_cast<std::string*>(context)->append(data, size);
    return 0;
}

// What the converter writes through a sink, which takes any amount.
std::string ThroughSink(at2ansi_converter* converter, std::string_view text)
{
    std::string converted;
    EXPECT_EQ(at2ansi_convert(converter, text.data(), text.size(), Collect, &converted), AT2ANSI_OK);
    EXPECT_EQ(at2ansi_finish(converter, Collect, &converted), AT2ANSI_OK);
    return converted;
}

// The README's way: one buffer of at2ansi_bound(converter, size) bytes, the
// text converted into it, then finished into what is left of it.
std::string ThroughOneBuffer(at2ansi_converter* converter, std::string_view text)
{
    GuardedBuffer buffer(at2ansi_bound(converter, text.size()));
    std::size_t written = 0, finished = 0;
    EXPECT_EQ(at2ansi_convert_into(converter, text.data(), text.size(), buffer.Bytes.get(), buffer.Size, &written),
              AT2ANSI_OK);
    EXPECT_EQ(at2ansi_finish_into(converter, buffer.Bytes.get() + written, buffer.Size - written, &finished),
              AT2ANSI_OK);
    EXPECT_TRUE(buffer.GuardIntact());
    return std::string(buffer.Bytes.get(), written + finished);
}

// The same in pieces of `piece` bytes, each into a buffer of its own bound,
// the last finished into what is left of its buffer.
std::string ThroughBuffersInPieces(at2ansi_converter* converter, std::string_view text, std::size_t piece)
{
    std::string converted;
    do {
        std::string_view next = text.substr(0, piece);
        text.remove_prefix(next.size());
        GuardedBuffer buffer(at2ansi_bound(converter, next.size()));
        std::size_t written = 0, finished = 0;
        EXPECT_EQ(at2ansi_convert_into(converter, next.data(), next.size(), buffer.Bytes.get(), buffer.Size, &written),
                  AT2ANSI_OK);
        if (text.empty()) {
            EXPECT_EQ(at2ansi_finish_into(converter, buffer.Bytes.get() + written, buffer.Size - written, &finished),
                      AT2ANSI_OK);
        }
        EXPECT_TRUE(buffer.GuardIntact());
        converted.append(buffer.Bytes.get(), written + finished);
    } while (!text.empty());
    return converted;
}

struct Opened {
    at2ansi_converter* Converter = nullptr;
    ~Opened() { at2ansi_free(Converter); }
};

TEST(CBound, HoldsAPageOrAnImageWithAnyTitleAtAnyWidth)
{
    for (char markup : {'<', '"', '&'}) {
        for (std::size_t length : {0, 1, 7, 100, 3000, 5000, 20000, 100000}) {
            std::string title(length, markup);
            for (unsigned width : {1u, 2u, 3u, 80u, 132u, 999u, 1000u}) {
                for (unsigned form : {AT2ANSI_HTML, AT2ANSI_SVG}) {
                    Opened page;
                    ASSERT_EQ(at2ansi_open(form, width, &page.Converter), AT2ANSI_OK);
                    if (length > 0) {
                        ASSERT_EQ(at2ansi_set_title(page.Converter, title.c_str()), AT2ANSI_OK);
                    }
                    std::string expected = ThroughSink(page.Converter, "hi");
                    ASSERT_EQ(ThroughOneBuffer(page.Converter, "hi"), expected)
                        << length << " of " << markup << ", width " << width;
                    // Finishing alone writes a whole page too.
                    ASSERT_EQ(ThroughOneBuffer(page.Converter, ""), ThroughSink(page.Converter, ""));
                }
            }
        }
    }
}

// Screens that write the most for their size: rows ended two and a half
// for each byte, cells each in colours of their own, markup that the page
// writes as references, cells alone within an erased run of colours, and
// codes cut between pieces.
std::vector<std::string> HostileScreens()
{
    auto repeat = [](std::string_view unit, std::size_t times) {
        std::string text;
        for (std::size_t i = 0; i < times; ++i)
            text += unit;
        return text;
    };
    std::vector<std::string> screens = {
        repeat("\x1b[99Bx\x1b[2J", 150),
        repeat("\x1b[99Bx@CLS@", 150),
        repeat("\n", 1500),
        repeat("@1F@\xdb@C8@&@4E@<", 200),
        "\x1b[44m\x1b[2K\x1b[41m" + repeat("x\t", 600),
        repeat("\x1b[5;31;47m\x1b[K\x1b[0m>\b", 200),
        repeat("@CLS", 300),
        "",
    };
    for (unsigned seed = 0; seed < 6; ++seed)
        screens.push_back(RandomScreen(seed, 2000));
    return screens;
}

TEST(CBound, HoldsEveryFormOfHostileScreensInPiecesOfEverySize)
{
    const unsigned flagSets[] = {AT2ANSI_DEFAULT,        AT2ANSI_UTF8, AT2ANSI_UTF8 | AT2ANSI_VGA,
                                 AT2ANSI_VGA | AT2ANSI_ICE, AT2ANSI_HTML, AT2ANSI_HTML | AT2ANSI_ICE,
                                 AT2ANSI_REVERSE,        AT2ANSI_SVG, AT2ANSI_SVG | AT2ANSI_ICE};
    const std::vector<std::string> screens = HostileScreens();
    for (unsigned flags : flagSets) {
        for (unsigned width : {0u, 1u, 2u, 7u, 80u, 1000u}) {
            for (std::size_t s = 0; s < screens.size(); ++s) {
                Opened form;
                ASSERT_EQ(at2ansi_open(flags, width, &form.Converter), AT2ANSI_OK);
                std::string expected = ThroughSink(form.Converter, screens[s]);
                ASSERT_EQ(ThroughOneBuffer(form.Converter, screens[s]), expected)
                    << "flags " << flags << ", width " << width << ", screen " << s;
                for (std::size_t piece : {64, 1000})
                    ASSERT_EQ(ThroughBuffersInPieces(form.Converter, screens[s], piece), expected)
                        << "flags " << flags << ", width " << width << ", screen " << s << ", pieces of " << piece;
                // The smallest pieces, which cut every code, on the screen's start: each takes a
                // buffer of its own.
                std::string start = screens[s].substr(0, 300);
                std::string startExpected = ThroughSink(form.Converter, start);
                for (std::size_t piece : {1, 3, 5})
                    ASSERT_EQ(ThroughBuffersInPieces(form.Converter, start, piece), startExpected)
                        << "flags " << flags << ", width " << width << ", screen " << s << ", pieces of " << piece;
            }
        }
    }
}

TEST(CBound, CountsTheTitleGivenBeforeIt)
{
    Opened page;
    ASSERT_EQ(at2ansi_open(AT2ANSI_HTML, 1, &page.Converter), AT2ANSI_OK);
    std::size_t untitled = at2ansi_bound(page.Converter, 2);
    std::string title(1000, '"');
    ASSERT_EQ(at2ansi_set_title(page.Converter, title.c_str()), AT2ANSI_OK);
    EXPECT_EQ(at2ansi_bound(page.Converter, 2), untitled - DefaultPageTitle.size() + 6 * title.size());
    // A buffer of the bound before the title is refused before anything is written.
    GuardedBuffer buffer(untitled);
    std::size_t written = 1;
    EXPECT_EQ(at2ansi_convert_into(page.Converter, "hi", 2, buffer.Bytes.get(), buffer.Size, &written),
              AT2ANSI_NO_ROOM);
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(buffer.GuardIntact());
}

TEST(BufferSink, TakesWhatFitsAndRefusesTheRest)
{
    GuardedBuffer buffer(5);
    std::size_t written = 0;
    BufferSink sink{buffer.Bytes.get(), buffer.Size, &written};
    sink("abc", 3);
    EXPECT_THROW(sink("def", 3), NoRoom);
    EXPECT_EQ(written, 3u);
    sink("de", 2);
    EXPECT_THROW(sink("f", 1), NoRoom);
    EXPECT_EQ(std::string(buffer.Bytes.get(), written), "abcde");
    EXPECT_TRUE(buffer.GuardIntact());
}

std::size_t AppendTo(void* context, const char* data, std::size_t size, int&)
{
    static_cast<std::string*>(context)->append(data, size);
    return size;
}

// Writes what `write` writes into a string, through a small block.
template <typename Write>
std::string Written(Write write)
{
    std::string text;
    FailureLatch latch;
    char block[64];
    OutputStream output = SinkOutput({AppendTo, &text}, block, sizeof block, latch);
    write(output);
    DrainOutput(output);
    return text;
}

TEST(FormFrames, TheirRoomIsWhatTheyWrite)
{
    const PageCredits credits[] = {{}, {"An author (A group)", ""}, {"", "IBM VGA"}, {"&quot;", "&lt;"}};
    for (const Form& form : Forms) {
        for (std::string_view title : {"", "screen", "&lt;&amp;&quot;"}) {
            for (const PageCredits& credit : credits) {
                for (std::uint64_t rows : {0, 1, 25, 1000000}) {
                    ScreenFrame frame;
                    frame.Title = title;
                    frame.Credits = credit;
                    frame.Rows = rows;
                    FormMemory memory;
                    form.Prepare(frame, memory);
                    std::string start = Written([&](OutputStream& output) { form.WriteStart(output, frame); });
                    std::string end = Written([&](OutputStream& output) { form.WriteEnd(output, frame, memory); });
                    EXPECT_EQ(form.StartRoom(frame), start.size()) << title << " " << credit.Author << " " << credit.Font;
                    EXPECT_GE(form.EndRoom(frame), end.size()) << title;
                }
            }
        }
    }
    const Form& page = FormOf(FormName::HtmlPage);
    ScreenFrame frame;
    frame.Title = "&lt;&amp;&quot;";
    std::string start = Written([&](OutputStream& output) { page.WriteStart(output, frame); });
    EXPECT_NE(start.find("<title>&lt;&amp;&quot;</title>"), std::string::npos);
}

} // namespace
} // namespace at2ansi
