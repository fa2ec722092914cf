/*
 * Converts at-sign codes to ANSI sequences one character at a time. The loop in ModelConvert
 * copies plain characters and hands over to Code at each '@'; Code reads on from the same Model
 * and appends either a sequence or the characters it read. The closing reset and the change to
 * UTF-8 follow once the input has ended, so the latter runs over the sequences too.
 */
#include "conversion_model.hpp"

#include <iconv.h>
#include <stdexcept>
#include <string>

namespace at2ansi::testing {

namespace {

constexpr char CtrlZ = 26;

struct Model {
    std::string_view Input;
    Options Choices;
    bool ColourSet = false;
    std::size_t Position = 0;
    std::string Output;

    // Ctrl-Z ends the text only between codes. Code reads without this check, so a Ctrl-Z within a
    // code counts as one of its characters.
    bool AtEnd() const { return Position >= Input.size() || Input[Position] == CtrlZ; }

    // Past the end a read yields Ctrl-Z and counts as not read.
    char Read(bool& real)
    {
        real = Position < Input.size();
        return real ? Input[Position++] : CtrlZ;
    }
};

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

int Hex(char c)
{
    c = Upper(c);
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Each sequence starts from a reset, so a foreground of 7 and a background of 0 need no number.
// "@CE@" has background 12, blinking 4, and foreground 14, bright 6, which gives
// "\x1b[0;1;5;33;41m".
std::string Colour(int background, int foreground)
{
    static const char* const digit = "04261537"; // PC colour to ANSI colour
    bool blink = background >= 8;
    background &= 7;
    std::string sequence = "\x1b[0";
    if (foreground >= 8)
        sequence += ";1";
    if (blink)
        sequence += ";5";
    if ((foreground & 7) != 7)
        sequence += std::string(";3") + digit[foreground & 7];
    if (background != 0)
        sequence += std::string(";4") + digit[background];
    return sequence + "m";
}

// The VGA card's text colours, as 0xRRGGBB.
const unsigned Palette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                              0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The shift binds tighter than the mask: 0xAA5500 gives "170;85;0".
std::string Rgb(unsigned colour)
{
    return std::to_string(colour >> 16) + ";" + std::to_string(colour >> 8 & 255) + ";" +
           std::to_string(colour & 255);
}

std::string VgaColour(int background, int foreground, bool blink)
{
    return std::string("\x1b[0") + (blink ? ";5" : "") + ";38;2;" + Rgb(Palette[foreground]) + ";48;2;" +
           Rgb(Palette[background]) + "m";
}

void Code(Model& model)
{
    char chars[5] = {'@'};
    std::size_t real = 1;
    auto read = [&](std::size_t i) {
        bool wasRead;
        chars[i] = model.Read(wasRead);
        if (wasRead)
            real = i + 1;
    };
    // `real` keeps the Ctrl-Z that Read makes up past the end out of the output: "@1" at the end
    // of the input passes as two characters, not five.
    auto pass = [&](std::size_t count) { model.Output.append(chars, std::min(count, real)); };

    read(1);
    read(2);
    read(3);
    // The closing '@' may come fourth or fifth. A colour ignores the extra character, so "@12x@"
    // sets the same colour as "@12@".
    if (chars[3] != '@') {
        read(4);
        if (chars[4] != '@')
            return pass(5);
    }
    // From here on a refused code passes four characters, so a five-character one loses its
    // closing at-sign: "@G1x@" leaves "@G1x".
    int background = Hex(chars[1]);
    if (background < 0)
        return pass(4);
    // Any hex digit may stand before "LS", so "@1LS@" clears just as "@CLS@" does. This test must
    // precede the foreground's, which would refuse the 'L'.
    if (Upper(chars[2]) == 'L') {
        if (Upper(chars[3]) == 'S')
            model.Output += model.Choices.Utf8 ? "\x1b[2J\x1b[H" : "\x1b[2J";
        else
            pass(4);
        return;
    }
    int foreground = Hex(chars[2]);
    if (foreground < 0)
        return pass(4);
    model.ColourSet = true;
    if (model.Choices.Vga)
        model.Output += VgaColour(background & 7, foreground, background >= 8);
    else
        model.Output += Colour(background, foreground);
}

// The system's own converter from code page 437, for every byte above 127;
// what the conversion writes itself is ASCII and passes unchanged.
std::string ToUtf8(const std::string& text)
{
    iconv_t convert = iconv_open("UTF-8", "CP437");
    if (convert == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv has no CP437");
    // No code page 437 character takes more than three bytes in UTF-8, so the output cannot run
    // out of room; the unused tail is cut off below.
    std::string converted(text.size() * 3, '\0');
    char* in = const_cast<char*>(text.data());
    char* out = converted.data();
    std::size_t inLeft = text.size(), outLeft = converted.size();
    if (iconv(convert, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1))
        throw std::runtime_error("iconv failed");
    iconv_close(convert);
    converted.resize(converted.size() - outLeft);
    return converted;
}

} // namespace

std::string ModelConvert(std::string_view input, const Options& options)
{
    Model model;
    model.Input = input;
    model.Choices = options;
    // Input that is empty or starts with Ctrl-Z gets no opening colour, and so no closing reset
    // either.
    if (options.Vga && !model.AtEnd()) {
        model.Output += VgaColour(0, 7, false);
        model.ColourSet = true;
    }
    while (!model.AtEnd()) {
        bool real;
        char c = model.Read(real);
        if (c == '@')
            Code(model);
        else
            model.Output += c;
    }
    if ((options.Utf8 || options.Vga) && model.ColourSet)
        model.Output += "\x1b[0m";
    return options.Utf8 ? ToUtf8(model.Output) : model.Output;
}

} // namespace at2ansi::testing
