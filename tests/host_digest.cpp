// Converts a fixed set of made-up texts with every set of options, whole and
// in pieces of many sizes, fails if the two ways ever differ, and prints a
// digest of what came out. The digest must be the same on every host: CI
// compares a big-endian host's, under an emulator that runs no test
// framework, with this host's, which the rest of the suite holds to the
// model. It uses the public interface alone, so that it builds against the
// library by itself.
#include <at2ansi/at2ansi.hpp>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace {

// Dense with what the conversion looks at: at-signs, digits, the letters of
// the longer codes, Ctrl-Z, and code page 437 characters; and with what the
// screen layout looks at too: control characters and escape sequences.
std::string MadeUpText(std::mt19937& random)
{
    static const char alphabet[] = "@@@@@@1F0a7LSsCc9x \n\x1a\xb0\xdb\xc9\xcd\r\t\b\x1b[;5mHAJ";
    std::string text(random() % 3000, ' ');
    for (char& c : text)
        c = alphabet[random() % (sizeof alphabet - 1)];
    // Most texts have no Ctrl-Z, which would end them early, and half have
    // fewer at-signs, so that plain runs come between the codes.
    bool endless = random() % 4 != 0, sparse = random() % 2 != 0;
    for (char& c : text)
        if ((endless && c == '\x1a') || (sparse && c == '@' && random() % 3 != 0))
            c = 'q';
    return text;
}

std::string InPieces(const std::string& text, const at2ansi::Options& options, std::mt19937& random)
{
    at2ansi::Converter converter(options);
    std::string converted;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 1 + random() % 600;
        converter.ConvertPiece(std::string_view(text).substr(at, length), converted);
        at += length;
    }
    converter.Finish(converted);
    return converted;
}

} // namespace

int main()
{
    std::mt19937 random(20261222);
    std::uint64_t digest = 14695981039346656037u; // FNV-1a
    for (int round = 0; round < 2000; ++round) {
        std::string text = MadeUpText(random);
        // The last four lay the text out: as a page, or as rows 1 to 200 wide.
        for (int choice = 0; choice < 8; ++choice) {
            at2ansi::Options options{.Utf8 = (choice & 1) != 0, .Vga = (choice & 2) != 0};
            if (choice >= 4) {
                options.Html = round % 2 == 0;
                options.Width = options.Html ? 0 : 1 + round % 200;
                options.Ice = round % 3 == 0;
            }
            std::string whole = at2ansi::Convert(text, options);
            if (InPieces(text, options, random) != whole) {
                std::fprintf(stderr, "host_digest: text %d converts differently in pieces (options %d)\n", round,
                             choice);
                return 1;
            }
            for (unsigned char c : whole)
                digest = (digest ^ c) * 1099511628211u;
        }
    }
    std::printf("%016llx\n", static_cast<unsigned long long>(digest));
}
