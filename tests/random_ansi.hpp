// Seeded random texts for the round trips of --reverse: ANSI screens as
// editors save them and worse (every colour form, cursor moves with any
// parameters, clears, control characters at the edges, PC characters,
// at-signs and what reads as codes everywhere), and at-sign texts.
#pragma once

#include <random>
#include <string>

namespace at2ansi::testing {

inline std::string RandomNumber(std::mt19937& random)
{
    // The limit is drawn first and the number below it second, so small numbers come up far more
    // often than an even draw up to 99999 would give them.
    static const unsigned limits[] = {2, 10, 100, 256, 10000, 100000};
    return std::to_string(random() % limits[random() % std::size(limits)]);
}

inline std::string RandomRendition(std::mt19937& random)
{
    // "38;5" and "48;2;1" are colours cut short, so the parameter drawn next may be read as their
    // missing part: "38;5" and then "31" make 38;5;31. The empty string gives an empty parameter.
    static const char* const fixed[] = {"0", "1", "5", "7", "22", "25", "27", "39", "49", "", "38;5", "48;2;1"};
    std::string parameters;
    int count = 1 + static_cast<int>(random() % 4);
    for (int at = 0; at < count; ++at) {
        if (at > 0)
            parameters += ';';
        switch (random() % 6) {
        case 0: parameters += fixed[random() % std::size(fixed)]; break;
        case 1: parameters += std::to_string(30 + random() % 8); break;
        case 2: parameters += std::to_string(40 + random() % 8); break;
        case 3: parameters += std::to_string((random() % 2 ? 90 : 100) + random() % 8); break;
        case 4: parameters += (random() % 2 ? "38;5;" : "48;5;") + std::to_string(random() % 256); break;
        default:
            parameters += (random() % 2 ? "38;2;" : "48;2;") + std::to_string(random() % 256) + ";" +
                          std::to_string(random() % 256) + ";" + std::to_string(random() % 256);
        }
    }
    return "\x1b[" + parameters + "m";
}

inline std::string RandomMove(std::mt19937& random)
{
    static const char finals[] = {'A', 'B', 'C', 'D', 'H', 'f', 'K', 'J', 's', 'u'};
    char final = finals[random() % std::size(finals)];
    std::string sequence = "\x1b[";
    // The parameters follow the final letter: a row and a column for H and f, 0 to 2 for K and J,
    // none for s and u, and one number for the rest. One time in four the cursor moves leave
    // theirs out, which tests the defaults.
    if (final == 'H' || final == 'f') {
        if (random() % 4 != 0)
            sequence += RandomNumber(random) + ";" + RandomNumber(random);
    } else if (final == 'K' || final == 'J') {
        sequence += std::to_string(random() % 3);
    } else if (final != 's' && final != 'u' && random() % 4 != 0) {
        sequence += RandomNumber(random);
    }
    return sequence + final;
}

// A random ANSI text, `length` bytes or a little more.
inline std::string RandomAnsi(std::mt19937& random, std::size_t length)
{
    // Some pieces are whole codes and others only resemble them. The bare "\x1b[" is left open, so
    // whatever is drawn next becomes part of its sequence.
    static const char* const pieces[] = {"@1F@", "@CLS@", "@cls@", "@ZZ@", "@G1x@", "@1Fx@", "@1L@", "@@", "@",
                                         "@0", "@00@", "@F@", "\r\n", "\n", "\r", "\t", "\b", "\x1b[",
                                         "\x1b(0", "\x1b[?25h", "\x01", "\x7f", "you@@example.org"};
    std::string text;
    while (text.size() < length) {
        // Each band's share is the gap between its limit and the one before: pieces take 15 in
        // 100, renditions 12, moves 8. The control characters run from 1 to 31, so Ctrl-Z can
        // occur but NUL cannot. A run may have length 0, which only costs another pass.
        unsigned roll = random() % 100;
        if (roll < 15)
            text += pieces[random() % std::size(pieces)];
        else if (roll < 27)
            text += RandomRendition(random);
        else if (roll < 35)
            text += RandomMove(random);
        else if (roll < 45)
            text += static_cast<char>(128 + random() % 128);
        else if (roll < 47)
            text += static_cast<char>(1 + random() % 31);
        else if (roll < 60)
            text += '@';
        else if (roll < 75)
            text += "0123456789abcdefABCDEFLlSs"[random() % 26];
        else if (roll < 78)
            text += std::string(random() % 100, static_cast<char>(random() % 2 ? ' ' : '\xdb'));
        else
            text += static_cast<char>(' ' + random() % 95);
    }
    return text;
}

// A random at-sign text with no Ctrl-Z, which would end it.
inline std::string RandomAtSignText(std::mt19937& random, std::size_t length)
{
    static const char* const pieces[] = {"@CLS@", "@ZZ@", "@G1x@", "@1L@", "@@", "@", "@0", "\r\n", "\n", "\r",
                                         "\t", "\b", "\x1b[5m", "\x1b[1;31m", "\x1b[3C", "\x1b[K"};
    std::string text;
    while (text.size() < length) {
        unsigned roll = random() % 100;
        if (roll < 20) {
            // Two digits between at-signs form a colour code. One time in five another character
            // comes before the closing sign, which gives a near miss such as @1Fx@.
            text += '@';
            text += "0123456789ABCDEFabcdef"[random() % 22];
            text += "0123456789ABCDEFabcdef"[random() % 22];
            if (random() % 5 == 0)
                text += static_cast<char>(' ' + random() % 95);
            text += '@';
        } else if (roll < 32) {
            text += pieces[random() % std::size(pieces)];
        } else if (roll < 42) {
            auto byte = static_cast<char>(1 + random() % 255);
            // This is the one branch that could draw a 26, as the pieces hold none and the others
            // add printable characters, so replacing it here keeps the whole text free of Ctrl-Z.
            text += byte == 26 ? 'z' : byte;
        } else if (roll < 55) {
            text += '@';
        } else if (roll < 70) {
            // The divisor must equal the number of characters in the string, here 18; a larger one
            // would read past them.
            text += "0123456789abcdefLS"[random() % 18];
        } else {
            text += static_cast<char>(' ' + random() % 95);
        }
    }
    return text;
}

} // namespace at2ansi::testing
