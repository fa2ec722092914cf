// Recognises what follows an at-sign: a colour code (@1F@, or @1Fx@ with the
// third character dropped), a clear-screen code (@CLS@), or ordinary text,
// which passes through.
#pragma once

#include "pending_output.hpp"

#include <cstddef>

namespace at2ansi {

struct InputStream;

// The at-sign and the characters read after it. A read past the end of the
// input yields Ctrl-Z for the decisions below, but only the characters
// really read (always a prefix) may reach the output.
struct CodeChars {
    char Chars[5];
    std::size_t ReadCount;
};

// What the characters of one code turn into.
struct CodeText {
    const char* Text;
    std::size_t Length;
};

// Called just after the driver has read an at-sign. Reads three or four more
// characters, with no end test between them, and appends to `pending` what
// they turn into.
void HandleCode(InputStream& input, PendingOutput& pending);

// Decides what a code turns into: the colour sequence, the clear-screen
// sequence or its own characters. `chars` starts with the at-sign and holds
// `readCount` characters really read, and Ctrl-Z for any further ones up to
// five; when the fourth character is an at-sign the fifth is never looked at.
CodeText RecogniseCode(const char* chars, std::size_t readCount);

// The first `count` characters of the code, or as many of them as were read.
CodeText PassThroughSequence(const char* chars, std::size_t count, std::size_t readCount);

// The recogniser's own tests of a single character, for tables made from it:
// the value of a hexadecimal digit in either case (-1 for any other
// character), and whether `c` is the letter `upper` in either case.
std::int16_t HexDigitValue(char c);
bool IsLetter(char c, char upper);

// ESC "[2J", which erases the whole screen. Its text is padded to sixteen
// characters, as the colour sequences are, so it can be copied in one move.
CodeText ClearScreenSequence();

} // namespace at2ansi
