#include "conversion_model.hpp"

namespace at2ansi::testing {

namespace {

constexpr char CtrlZ = 26;

struct Model {
    std::string_view Input;
    std::size_t Position = 0;
    std::string Pending;
    std::string Output;

    bool AtEnd() const { return Position >= Input.size() || Input[Position] == CtrlZ; }

    // Past the end a read yields Ctrl-Z and counts as not read.
    char Read(bool& real)
    {
        real = Position < Input.size();
        return real ? Input[Position++] : CtrlZ;
    }

    void Flush()
    {
        Output += Pending;
        Pending.clear();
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
    auto pass = [&](std::size_t count) { model.Pending.append(chars, std::min(count, real)); };

    read(1);
    read(2);
    read(3);
    if (chars[3] != '@') {
        read(4);
        if (chars[4] != '@')
            return pass(5);
    }
    int background = Hex(chars[1]);
    if (background < 0)
        return pass(4);
    if (Upper(chars[2]) == 'L') {
        if (Upper(chars[3]) == 'S')
            model.Pending += "\x1b[2J";
        else
            pass(4);
        return;
    }
    int foreground = Hex(chars[2]);
    if (foreground < 0)
        return pass(4);
    model.Pending += Colour(background, foreground);
}

} // namespace

std::string ModelConvert(std::string_view input)
{
    Model model;
    model.Input = input;
    while (!model.AtEnd()) {
        bool real;
        char c = model.Read(real);
        if (model.Pending.size() > 110)
            model.Flush();
        if (c == '@')
            Code(model);
        else
            model.Pending += c;
    }
    model.Flush();
    return model.Output;
}

} // namespace at2ansi::testing
