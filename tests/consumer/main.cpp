/*
 * Converts one colour code whole and again cut in its middle, and exits with 0 only if both give
 * the expected bytes.
 */
#include <at2ansi/at2ansi.hpp>

#include <cstdio>
#include <string>

int main()
{
    std::string whole = at2ansi::Convert("@1F@hi");

    at2ansi::Converter converter;
    std::string pieces;
    converter.ConvertPiece("@1", pieces);
    converter.ConvertPiece("F@hi", pieces);
    converter.Finish(pieces);

    bool right = whole == "\x1b[0;1;44mhi" && pieces == whole;
    std::puts(right ? "converted" : "wrong conversion");
    return right ? 0 : 1;
}
