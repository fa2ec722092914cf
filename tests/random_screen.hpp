// Seeded random screens for the layout's tests: text and PC characters,
// lines of every length with CR LF or LF, colour and clear codes and things
// that look like codes, control characters, and the sequences the layout
// plays or drops (the colours of today's editors too, and one cut short),
// cursor moves past every edge among them.
#pragma once

#include <random>
#include <string>

namespace at2ansi {

inline std::string RandomScreen(unsigned seed, std::size_t length)
{
    static const char* const pieces[] = {
        "@1F@", "@4e@", "@9E@", "@F0@", "@07@", "@CLS@", "@ZZ@", "@1L@", "@G1x@", "@1", "@@", "\r\n", "\n", "\r",
        "\t", "\b", "\x1b[0m", "\x1b[1;31;44m", "\x1b[5m", "\x1b[7m", "\x1b[22;25;27m", "\x1b[39;49m",
        "\x1b[91;104m", "\x1b[38;5;208;48;5;19m", "\x1b[38:2::200:30:30;48:5:4m", "\x1b[48;2;0;0;85m", "\x1b[38;5m", "\x1b[3A",
        "\x1b[30B", "\x1b[9C", "\x1b[99D", "\x1b[5;70H", "\x1b[f", "\x1b[s", "\x1b[u", "\x1b[K", "\x1b[1K", "\x1b[2J",
        "\x1b[?25h", "\x1b(0", "\x1b[", "\x01", "\x7f", "<", "&amp;", ">",
    };
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < length) {
        unsigned roll = random() % 100;
        if (roll < 15)
            text += pieces[random() % std::size(pieces)];
        else if (roll < 30)
            text += static_cast<char>(128 + random() % 128);
        else if (roll < 32)
            text += std::string(random() % 200, 'x');
        else
            text += static_cast<char>('a' + random() % 26);
    }
    return text;
}

} // namespace at2ansi
