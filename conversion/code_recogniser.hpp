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

// Called just after the driver has read an at-sign. Reads three or four more
// characters, with no end test between them, and appends to `pending` the
// colour sequence, the clear-screen sequence or the characters themselves.
void HandleCode(InputStream& input, PendingOutput& pending);

// Appends the first `count` of the code's characters, or as many of them as
// were really read.
void PassThroughSequence(const CodeChars& code, std::size_t count, PendingOutput& pending);

// Appends ESC "[2J", which erases the whole screen.
void AppendClearScreen(PendingOutput& pending);

} // namespace at2ansi
