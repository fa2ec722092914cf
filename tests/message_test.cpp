// Hostile file names and options reach the user's terminal only as plain
// text: the command's messages, on a real pseudo-terminal, are fed to a
// terminal emulator that we did not write, which must show them as one
// line each, with no title set, no bell, nothing cleared or moved.
#include "command_runner.hpp"

#include <gtest/gtest.h>

extern "C" {
#include <vterm.h>
}

#include <memory>
#include <string>
#include <vector>

namespace at2ansi::testing {
namespace {

constexpr int Rows = 24, Columns = 200;

struct Terminal {
    std::unique_ptr<VTerm, decltype(&vterm_free)> Term{vterm_new(Rows, Columns), vterm_free};
    VTermScreen* Screen;
    bool TitleSet = false, Rang = false;

    explicit Terminal(bool utf8)
    {
        vterm_set_utf8(Term.get(), utf8);
        Screen = vterm_obtain_screen(Term.get());
        static const VTermScreenCallbacks callbacks = {
            .settermprop = [](VTermProp prop, VTermValue*, void* user) {
                if (prop == VTERM_PROP_TITLE || prop == VTERM_PROP_ICONNAME)
                    static_cast<Terminal*>(user)->TitleSet = true;
                return 1;
            },
            .bell = [](void* user) {
                static_cast<Terminal*>(user)->Rang = true;
                return 1;
            },
        };
        vterm_screen_set_callbacks(Screen, &callbacks, this);
        vterm_screen_reset(Screen, 1);
    }

    void Write(const std::string& bytes) { vterm_input_write(Term.get(), bytes.data(), bytes.size()); }

    std::string Row(int row) const
    {
        std::string text(4 * Columns, '\0');
        text.resize(vterm_screen_get_text(Screen, text.data(), text.size(), {row, row + 1, 0, Columns}));
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    VTermPos Cursor() const
    {
        VTermPos at;
        vterm_state_get_cursorpos(vterm_obtain_state(Term.get()), &at);
        return at;
    }
};

struct Case {
    std::vector<std::string> Args;
    std::vector<std::string> Shown; // the message's lines as the screen must show them
};

// Runs each case on a pseudo-terminal and shows what it wrote there on a
// terminal that already holds a line: that line, then the message and
// nothing else, with the cursor on the line after it.
void ExpectPlainMessages(const std::vector<Case>& cases, bool utf8)
{
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Shown[0] + (utf8 ? " (UTF-8)" : " (8-bit)"));
        TerminalRun run = StartOnTerminal(c.Args, dir.Path, {.ErrorsOnTerminal = true});
        CloseInput(run);
        EXPECT_EQ(WaitForExit(run), 1);
        Terminal terminal(utf8);
        terminal.Write("before\r\n" + run.Screen);
        EXPECT_EQ(terminal.Row(0), "before");
        int end = 1 + static_cast<int>(c.Shown.size());
        for (int row = 1; row < Rows; ++row)
            EXPECT_EQ(terminal.Row(row), row < end ? c.Shown[row - 1] : "") << row;
        EXPECT_EQ(terminal.Cursor().row, end);
        EXPECT_EQ(terminal.Cursor().col, 0);
        EXPECT_FALSE(terminal.TitleSet);
        EXPECT_FALSE(terminal.Rang);
    }
}

std::vector<std::string> NotFound(const std::string& shown)
{
    return {"at2ansi: cannot open input '" + shown + "': No such file or directory"};
}

std::vector<std::string> Refused(const std::string& reason)
{
    return {"at2ansi: " + reason, "Try 'at2ansi --help' for more information."};
}

// Names and options that would retitle the terminal, ring it, clear it or
// move its cursor, as ECMA-48 controls in 7 bits (ESC ...), in 8 bits (C1,
// raw or in UTF-8) or as bytes that are not UTF-8 at all.
const std::vector<Case> Hostile = {
    {{"-q", "x\x1b]2;pwned\x07\x1b[2Jy.txt"}, NotFound("x\\x1b]2;pwned\\x07\\x1b[2Jy.txt")},
    {{"-q", "screen\x9b" "2J\x9bH.txt"}, NotFound("screen\\x9b2J\\x9bH.txt")},
    {{"-q", "screen\xc2\x9b" "2J\xc2\x9bH.txt"}, NotFound("screen\\xc2\\x9b2J\\xc2\\x9bH.txt")},
    {{"-q", "\x9d" "2;pwned\x9c\xc2\x9d" "2;pwned\xc2\x9c"}, NotFound("\\x9d2;pwned\\x9c\\xc2\\x9d2;pwned\\xc2\\x9c")},
    {{"-q", "\x1bP+q544e\x1b\\\x90+q544e\x9c"}, NotFound("\\x1bP+q544e\\x1b\\\\x90+q544e\\x9c")},
    {{"-q", "line\rover\nnext\ttab\x7f\x08"}, NotFound("line\\rover\\nnext\\ttab\\x7f\\x08")},
    // Not UTF-8: a stray byte, an overlong '/', a surrogate, a cut-off character.
    {{"-q", "bad\xff\xfe\xc0\xaf\xed\xa0\x80\xe2\x82"}, NotFound("bad\\xff\\xfe\\xc0\\xaf\\xed\\xa0\\x80\\xe2\\x82")},
    {{"--x\x1b]2;pwned\x07\x1b[2J"}, Refused("unknown option '--x\\x1b]2;pwned\\x07\\x1b[2J'")},
    {{"-\x9b"}, Refused("unknown option '-\\x9b'")},
    {{"-u\xc2\x9b" "2J"}, Refused("unknown option '\\xc2' in '-u\\xc2\\x9b2J'")},
    {{"--utf8=\x1b[2J\x1b[H"}, Refused("option '--utf8' takes no value, in '--utf8=\\x1b[2J\\x1b[H'")},
    {{"a.txt", "b.txt", "x\x1b]2;pwned\x07\x9b" "2J"}, Refused("extra operand 'x\\x1b]2;pwned\\x07\\x9b2J'")},
    {{"-w", "\x1b[2J"}, Refused("invalid value '\\x1b[2J' for option '-w': the width must be 1 to 1000 columns")},
};

TEST(Messages, HostileNamesAndOptionsShowAsPlainTextOnAnEightBitTerminal)
{
    ExpectPlainMessages(Hostile, false);
}

TEST(Messages, HostileNamesAndOptionsShowAsPlainTextOnAUtf8Terminal)
{
    ExpectPlainMessages(Hostile, true);
}

// A name in UTF-8 shows as its characters. (On a terminal that takes 8-bit
// controls without UTF-8, bytes of some characters, as the 0x9b of U+201B,
// would be controls: such a terminal is not a UTF-8 user's.)
TEST(Messages, NamesInUtf8ShowAsTheyAre)
{
    const std::string accents = "\xc3\xbcn\xc3\xaf c\xc3\xb6" "d\xc3\xa9.txt"; // ünï cödé.txt
    const std::string scripts = "\xe6\x97\xa5\xe6\x9c\xac \xd0\xab \xc2\xa0.txt"; // 日本 Ы, a no-break space
    ExpectPlainMessages({{{"-q", accents}, NotFound(accents)},
                         {{"-q", scripts}, NotFound(scripts)},
                         {{"--\xc3\xbc"}, Refused("unknown option '--\xc3\xbc'")}},
                        true);
}

} // namespace
} // namespace at2ansi::testing
