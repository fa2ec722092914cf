// at2ansi: turns at-sign colour and clear-screen codes into ANSI (ECMA-48)
// text. Every other byte passes through unchanged; a Ctrl-Z ends the input.
//
//   std::string screen = at2ansi::Convert("@1F@Welcome@07@");
//
// A text that arrives in pieces converts to the same bytes:
//
//   at2ansi::Stream stream;
//   std::string converted;
//   at2ansi::ConvertPiece(stream, "@1", converted);
//   at2ansi::ConvertPiece(stream, "F@Welcome", converted);
//   at2ansi::FinishStream(stream, converted);
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace at2ansi {

// Converts a whole text in memory.
std::string Convert(std::string_view text);

// Where a text that comes in pieces has got to. Start from a default one.
struct Stream {
    char Held[4];              // the start of a code that the next piece may finish
    std::size_t HeldLength = 0;
    bool Ended = false;        // a Ctrl-Z has ended the text: further pieces are ignored
};

// Converts the next piece, of any size, and appends the result to `converted`.
void ConvertPiece(Stream& stream, std::string_view piece, std::string& converted);

// Ends the text: converts what is still held back.
void FinishStream(Stream& stream, std::string& converted);

} // namespace at2ansi
