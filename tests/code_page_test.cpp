// The code page 437 table held against the system's own converter, glibc's
// iconv, for every byte above 127.
#include <at2ansi/at2ansi.hpp>

#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

namespace at2ansi {
namespace {

std::string ByIconv(char byte)
{
    iconv_t convert = iconv_open("UTF-8", "CP437");
    EXPECT_NE(convert, reinterpret_cast<iconv_t>(-1)) << "iconv has no CP437";
    char in[1] = {byte}, out[8];
    char *from = in, *to = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    EXPECT_NE(iconv(convert, &from, &inLeft, &to, &outLeft), static_cast<std::size_t>(-1));
    iconv_close(convert);
    return std::string(out, sizeof out - outLeft);
}

TEST(CodePage, EveryUpperByteIsItsCp437CharacterInUtf8)
{
    for (int byte = 128; byte < 256; ++byte) {
        std::string text(1, static_cast<char>(byte));
        EXPECT_EQ(Convert(text, {.Utf8 = true}), ByIconv(text[0])) << "byte " << byte;
    }
}

TEST(CodePage, TheLowerHalfAndTheDefaultOutputStayAsTheyAre)
{
    std::string lower, upper;
    for (int byte = 0; byte < 128; ++byte)
        if (byte != '@' && byte != 26)
            lower += static_cast<char>(byte);
    for (int byte = 128; byte < 256; ++byte)
        upper += static_cast<char>(byte);
    EXPECT_EQ(Convert(lower, {.Utf8 = true}), lower);
    EXPECT_EQ(Convert(upper), upper);
    // Also inside what passes through: a code that is none.
    EXPECT_EQ(Convert("@\xdb\xb0x@", {.Utf8 = true}), "@\u2588\u2591x");
}

} // namespace
} // namespace at2ansi
