// A page's title, from the library and from the command: only what a title
// may hold reaches it, and a blank one gives way to a name.
#include "command_runner.hpp"

#include "lib/screen/html_page.hpp"

#include <at2ansi/at2ansi.h>
#include <at2ansi/at2ansi.hpp>

#include <gtest/gtest.h>

#include <string>

namespace at2ansi::testing {
namespace {

// One replacement character, three bytes in UTF-8.
const std::string Replaced = "\uFFFD";

TEST(PageTitle, ShowsOnlyWhatATitleMayHold)
{
    struct Case {
        std::string Given;
        std::string Shown;
    };
    // A well-formed character that a title may not hold gives one replacement, so the two bytes
    // \xc2\x80 become one. Malformed input gives one for each bad byte: \xed\xa0\x80, a surrogate,
    // becomes three, and the "(" after a cut-off \xc3 is kept. Literals are split after \x80 and
    // \x9b because a hex escape would take the "b" or "c" that follows as another digit.
    const Case cases[] = {
        {"<a href=\"x\">&", "&lt;a href=&quot;x&quot;&gt;&amp;"},
        {"caf\xc3\xa9 \xe2\x98\xba \xf0\x9f\x8e\xa8", "caf\xc3\xa9 \xe2\x98\xba \xf0\x9f\x8e\xa8"},
        {"\x01\t\n\x1b\x7f", Replaced + Replaced + Replaced + Replaced + Replaced},
        {"a\xc2\x80" "b\xc2\x9b" "c\xc2\x9f", "a" + Replaced + "b" + Replaced + "c" + Replaced},
        {"\xc2\xa0", "\xc2\xa0"},                                                    // U+00A0 is no control
        {"\xef\xb7\x90\xef\xb7\xaf", Replaced + Replaced},                           // U+FDD0, U+FDEF
        {"\xef\xb7\x8f\xef\xb7\xb0", "\xef\xb7\x8f\xef\xb7\xb0"},                    // U+FDCF, U+FDF0
        {"\xef\xbf\xbe\xef\xbf\xbf", Replaced + Replaced},                           // U+FFFE, U+FFFF
        {"\xef\xbf\xbc\xef\xbf\xbd", "\xef\xbf\xbc\xef\xbf\xbd"},                    // U+FFFC, U+FFFD
        {"\xf0\x9f\xbf\xbe\xf3\xbf\xbf\xbf\xf4\x8f\xbf\xbf", Replaced + Replaced + Replaced}, // planes 1, 15, 16
        {"\xf4\x8f\xbf\xbd", "\xf4\x8f\xbf\xbd"},                                    // U+10FFFD
        {"\xff\xc3(\xed\xa0\x80", Replaced + Replaced + "(" + Replaced + Replaced + Replaced},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageTitle(c.Given), c.Shown) << c.Given;
}

// Appends, since a page may arrive in several pieces; `context` must point to a std::string.
int Collect(void* context, const char* data, std::size_t size)
{
    static_cast<std::string*>(context)->append(data, size);
    return 0;
}

TEST(PageTitle, ABlankOneGivesTheDefaultInTheLibrary)
{
    // The default title is tried both through Convert and through the C interface, which must
    // agree on what is blank.
    for (const char* blank : {"", " ", " \t\r\n\f "}) {
        EXPECT_NE(Convert("hi", {.Html = true, .Title = blank}).find("<title>screen</title>"), std::string::npos)
            << "'" << blank << "'";
        at2ansi_converter* converter = nullptr;
        ASSERT_EQ(at2ansi_open(AT2ANSI_HTML, 0, &converter), AT2ANSI_OK);
        ASSERT_EQ(at2ansi_set_title(converter, blank), AT2ANSI_OK);
        std::string page;
        ASSERT_EQ(at2ansi_finish(converter, Collect, &page), AT2ANSI_OK);
        EXPECT_NE(page.find("<title>screen</title>"), std::string::npos) << "'" << blank << "'";
        at2ansi_free(converter);
    }
}

TEST(PageTitle, TheCommandTitlesAPageWithWhatATitleMayShow)
{
    TempDir dir;
    // Holds a control character, a noncharacter and a byte that is not UTF-8, each of which must
    // show as one replacement.
    const std::string hostile = "a\xc2\x9b" "b\xef\xbf\xbe" "c\xff.txt";
    WriteFile(dir / hostile, "hi");
    struct Case {
        Invocation Run;
        std::string Title;
    };
    // A blank title gives way to the name of the input, which is "stdin" for `-` and not the path
    // of the file that feeds it. A title with any other character in it is kept whole, so " x "
    // keeps its spaces.
    const Case cases[] = {
        {{{"--html", hostile}}, "a" + Replaced + "b" + Replaced + "c" + Replaced + ".txt"},
        {{{"--html", "--title= ", hostile}}, "a" + Replaced + "b" + Replaced + "c" + Replaced + ".txt"},
        {{{"--html", "--title=  ", "-"}, (dir / hostile).string()}, "stdin"},
        {{{"--html", "--title=", "-"}, (dir / hostile).string()}, "stdin"},
        {{{"--html", "--title= x "}, (dir / hostile).string()}, " x "},
    };
    for (const Case& c : cases) {
        Outcome outcome = RunCommand(c.Run, dir.Path);
        EXPECT_EQ(outcome.Status, 0) << outcome.Stderr;
        EXPECT_NE(outcome.Stdout.find("<title>" + c.Title + "</title>"), std::string::npos) << c.Run.Args[1];
    }
}

} // namespace
} // namespace at2ansi::testing
