// Prints the screen that a text lays out: one line for each row, five
// characters for each cell (its byte in hex, foreground, background and
// blink), for the scripts that hold the layout to other renderers.
//
//   screen_grid WIDTH < text
#include "lib/screen/layout.hpp"
#include "lib/screen/screen.hpp"
#include "lib/streams/input_stream.hpp"
#include "lib/streams/output_stream.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>

namespace {

void PrintRow(void*, const at2ansi::Cell* cells, int width, int)
{
    for (int column = 0; column < width; ++column)
        std::printf("%02x%x%x%d", cells[column].Char, cells[column].Foreground, cells[column].Background,
                    cells[column].Blink ? 1 : 0);
    std::printf("\n");
}

std::size_t Discard(void*, const char*, std::size_t size, int&)
{
    return size;
}

} // namespace

int main(int argc, char** argv)
{
    int width = argc > 1 ? std::atoi(argv[1]) : at2ansi::DefaultWidth;
    if (width < 1 || width > at2ansi::WidestScreen) {
        std::fprintf(stderr, "screen_grid: %s\n", at2ansi::WidthRange);
        return 1;
    }
    std::string text(std::istreambuf_iterator<char>(std::cin), {});
    at2ansi::FailureLatch latch;
    at2ansi::InputStream input = at2ansi::MemoryInput(text.data(), text.size(), latch);
    at2ansi::OutputStream output = at2ansi::SinkOutput({Discard, nullptr}, nullptr, 0, latch);
    at2ansi::Screen screen = at2ansi::MakeScreen(width, {PrintRow, nullptr});
    at2ansi::PlayStream(input, output, screen);
    at2ansi::ClearScreen(screen);
    return 0;
}
