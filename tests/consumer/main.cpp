#include <at2ansi/at2ansi.hpp>

#include <cstdio>
#include <string>

int main()
{
    std::string whole = at2ansi::Convert("@1F@hi");

    at2ansi::Stream stream;
    std::string pieces;
    at2ansi::ConvertPiece(stream, "@1", pieces);
    at2ansi::ConvertPiece(stream, "F@hi", pieces);
    at2ansi::FinishStream(stream, pieces);

    bool right = whole == "\x1b[0;1;44mhi" && pieces == whole;
    std::puts(right ? "converted" : "wrong conversion");
    return right ? 0 : 1;
}
