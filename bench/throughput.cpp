// Times at2ansi against cat on inputs it makes itself: plain text, text
// with a colour code every 10 to 20 characters, a worst case of at-signs
// and unfinished codes, and box art, with a frame or shading character in
// about every third character; by default and with the options, into
// /dev/null and through a pipe. Then screens that cost the layout most for
// their size (clears, the far corners, a colour for every cell), laid out
// 1000 columns wide and as pages, against plain text laid out 80 wide; a
// folder of small files, one process for each; --reverse on box art as
// ANSI against --html on the same; all that again, without the
// options, for a second build of at2ansi (the portable one, or an older
// one) when one is named. Runs alternate between at2ansi and cat, or the
// plain text; each speed is the median of its runs, and each ratio the
// median of the ratios of the runs taken in turn. Files are read from the
// page cache.
//
//   throughput [MEBIBYTES [RUNS [OTHER_AT2ANSI]]]     (defaults: 256 and 7)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <optional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Timing {
    double Seconds;
    long PeakKibibytes;
};

// Runs a command with no terminal, its output to /dev/null. A child's peak
// counts what it shared with this process before it ran the command, so
// the memory this process no longer uses goes back first.
Timing Time(const std::vector<std::string>& command)
{
    std::fflush(stdout);
    malloc_trim(0);
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        setsid();
        if (!freopen("/dev/null", "r", stdin) || !freopen("/dev/null", "w", stdout))
            _exit(127);
        std::vector<char*> argv;
        for (const std::string& word : command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "throughput: %s failed\n", command[0].c_str());
        std::exit(1);
    }
    return {seconds, usage.ru_maxrss};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string Words(std::mt19937& random, std::size_t length)
{
    static const char* const words[] = {"the", "board", "is", "open", "tonight", "files",
                                        "door", "games", "sysop", "mail", "node", "welcome"};
    std::string text;
    while (text.size() < length) {
        text += words[random() % 12];
        text += random() % 9 ? ' ' : '\n';
    }
    text.resize(length);
    return text;
}

using Maker = std::string (*)(std::mt19937&);

std::string PlainPiece(std::mt19937& random)
{
    return Words(random, 4096);
}

// A colour code of two random digits.
std::string RandomCode(std::mt19937& random)
{
    const char* hex = "0123456789ABCDEF";
    return {'@', hex[random() % 16], hex[random() % 16], '@'};
}

std::string DensePiece(std::mt19937& random)
{
    std::string piece;
    while (piece.size() < 4096) {
        piece += RandomCode(random);
        piece += Words(random, 6 + random() % 11);
    }
    return piece;
}

std::string WorstPiece(std::mt19937& random)
{
    const char* alphabet = "@@@@@@1FaLSs9@x ";
    std::string piece(4096, ' ');
    for (char& c : piece)
        c = alphabet[random() % 16];
    return piece;
}

std::string BoxArtPiece(std::mt19937& random)
{
    // Code page 437's frames and shading, as old screens draw them.
    const char* art = "\xc9\xcd\xbb\xba\xc8\xbc\xc4\xb3\xda\xbf\xc0\xd9\xb0\xb1\xb2\xdb";
    std::string piece;
    while (piece.size() < 4096) {
        piece += RandomCode(random);
        for (int i = 0; i < 24; ++i)
            piece += random() % 3 ? "board  sysop"[random() % 12] : art[random() % 16];
    }
    return piece;
}

// Screens that make the layout work hardest for their size: each a few
// words, then a clear.
std::string ClearsPiece(std::mt19937& random)
{
    std::string piece;
    while (piece.size() < 4096)
        piece += Words(random, 1 + random() % 30) + "\x1b[2J";
    return piece;
}

// Words at the far corners of a window 1000 columns wide, and a clear
// after every eight.
std::string CornersPiece(std::mt19937& random)
{
    std::string piece;
    while (piece.size() < 4096) {
        for (int word = 0; word < 8; ++word)
            piece += std::string("\x1b[") + (random() % 2 ? "25" : "1") + (random() % 2 ? ";990H" : ";1H") +
                     Words(random, 1 + random() % 9);
        piece += "\x1b[2J";
    }
    return piece;
}

// Each character in colours of its own.
std::string EveryCellPiece(std::mt19937& random)
{
    std::string piece;
    while (piece.size() < 4096)
        piece += RandomCode(random) + Words(random, 1);
    return piece;
}

// A SAUCE record, after a Ctrl-Z, of a character screen `columns` wide.
std::string SauceRecord(unsigned columns)
{
    std::string record(1 + 128, '\0');
    record.replace(0, 8, "\x1a" "SAUCE00");
    record.replace(8, 35 + 20 + 20, 35 + 20 + 20, ' '); // title, author and group
    record.replace(83, 8, "20261225");
    record[95] = 1; // a character screen, ANSi
    record[96] = 1;
    record[97] = static_cast<char>(columns & 0xFF);
    record[98] = static_cast<char>(columns >> 8);
    return record;
}

void MakeInput(const fs::path& path, Maker maker, std::size_t size, const std::string& record = "")
{
    std::mt19937 random(20261222);
    std::ofstream out(path, std::ios::binary);
    std::string block;
    while (block.size() < (1u << 20))
        block += maker(random);
    block.resize(1u << 20);
    for (std::size_t written = 0; written < size; written += block.size())
        out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - written)));
    out << record;
    out.close();
    // On the disk before timing starts, so that writing it back does not
    // share the machine with the runs.
    sync();
}

// The median seconds of each command, run in turn; the median of the two
// commands' time ratios, run by run, which the machine's drift in speed
// moves less than the medians' ratio; and the highest peak of the first.
struct Pair {
    double Ours, Theirs, Ratio;
    long PeakKibibytes;
};

Pair TimePair(const std::vector<std::string>& ours, const std::vector<std::string>& theirs, int runs)
{
    std::vector<double> ourTimes, theirTimes, ratios;
    long peak = 0;
    Time(theirs); // the input into the page cache
    for (int run = 0; run < runs; ++run) {
        theirTimes.push_back(Time(theirs).Seconds);
        Timing timing = Time(ours);
        ourTimes.push_back(timing.Seconds);
        ratios.push_back(ourTimes.back() / theirTimes.back());
        peak = std::max(peak, timing.PeakKibibytes);
    }
    return {Median(ourTimes), Median(theirTimes), Median(ratios), peak};
}

std::vector<std::string> Shell(const std::string& line)
{
    return {"sh", "-c", line};
}

std::string Quoted(const fs::path& path)
{
    return "'" + path.string() + "'";
}

void PrintRow(const char* input, const char* how, double megabytes, const Pair& pair)
{
    std::printf("%-11s %-12s %10.0f %13.0f %9.2f %10ld\n", input, how, megabytes / pair.Theirs,
                megabytes / pair.Ours, 1 / pair.Ratio, pair.PeakKibibytes);
}

struct Input {
    const char* Name;
    Maker Make;
    const char* Options; // empty for none
};

// --reverse on box art as an ANSI editor would save it (the box art's
// default conversion) against --html on the same file, which plays it the
// same way, and the size of the at-sign text it writes against its input's.
void TimeReverse(const std::string& at2ansi, const fs::path& dir, std::size_t mebibytes, int runs)
{
    fs::path screen = dir / "input", ansi = dir / "input.ans", reversed = dir / "input.rev";
    MakeInput(screen, BoxArtPiece, mebibytes << 20);
    Time({at2ansi, screen.string(), ansi.string()});
    Pair pair = TimePair({at2ansi, "--reverse", ansi.string(), "/dev/null"}, {at2ansi, "--html", ansi.string(), "/dev/null"},
                         runs);
    Time({at2ansi, "--reverse", ansi.string(), reversed.string()});
    double size = static_cast<double>(fs::file_size(ansi)), written = static_cast<double>(fs::file_size(reversed));
    std::printf("box art ANSI (%.0f MB) --reverse: %.2f s, --html on it: %.2f s, time ratio %.2f; at-sign text "
                "%.2f of the input's size; peak KiB %ld\n",
                size / 1e6, pair.Ours, pair.Theirs, pair.Ratio, written / size, pair.PeakKibibytes);
}

// Every input, or with `withOptions` false those without options, which an
// older build takes too.
void TimeInputs(const std::string& at2ansi, const fs::path& dir, std::size_t mebibytes, int runs, bool withOptions)
{
    const Input inputs[] = {
        {"plain", PlainPiece, ""},      {"code-dense", DensePiece, ""},     {"worst case", WorstPiece, ""},
        {"plain", PlainPiece, "-u"},    {"code-dense", DensePiece, "-u"},   {"worst case", WorstPiece, "-u"},
        {"box art", BoxArtPiece, "-u"}, {"code-dense", DensePiece, "--vga"},
        // The screen laid out: a web page, an image, and rows for terminals.
        {"box art", BoxArtPiece, "--html"}, {"box art", BoxArtPiece, "--svg"}, {"box art", BoxArtPiece, "-uw80"},
    };
    std::printf("%-11s %-12s %10s %13s %9s %10s\n", "input", "options", "cat MB/s", "at2ansi MB/s", "ratio",
                "peak KiB");
    double megabytes = static_cast<double>(mebibytes << 20) / 1e6;
    fs::path file = dir / "input";
    Maker made = nullptr;
    for (const Input& input : inputs) {
        if (*input.Options && !withOptions)
            continue;
        if (input.Make != made)
            MakeInput(file, input.Make, mebibytes << 20);
        made = input.Make;
        std::vector<std::string> command{at2ansi, file.string(), "/dev/null"};
        if (*input.Options)
            command.insert(command.begin() + 1, input.Options);
        PrintRow(input.Name, *input.Options ? input.Options : "-", megabytes,
                 TimePair(command, {"cat", file.string()}, runs));
    }
    // Through a pipe, which cat fills in pieces larger than it holds.
    for (const Input& input : {inputs[0], inputs[1]}) {
        MakeInput(file, input.Make, mebibytes << 20);
        PrintRow(input.Name, "| cat", megabytes,
                 TimePair(Shell(at2ansi + " " + Quoted(file) + " | cat > /dev/null"),
                          Shell("cat " + Quoted(file) + " | cat > /dev/null"), runs));
    }
    fs::path small = dir / "small";
    MakeInput(small, DensePiece, 1u << 20);
    std::printf("peak KiB for a 1 MiB code-dense input: %ld\n", Time({at2ansi, small.string(), "/dev/null"}).PeakKibibytes);
    if (withOptions) {
        MakeInput(small, BoxArtPiece, 1u << 20);
        for (const char* options : {"--html", "--svg", "-uw80"})
            std::printf("peak KiB for a 1 MiB box art input, %s: %ld\n", options,
                        Time({at2ansi, options, small.string(), "/dev/null"}).PeakKibibytes);
        TimeReverse(at2ansi, dir, mebibytes, runs);
    }
}

// The layouts that cost most for their size, each against plain text laid
// out 80 columns wide, in turn: each ratio is the median of the runs'.
void TimeHostileLayouts(const std::string& at2ansi, const fs::path& dir, std::size_t mebibytes, int runs)
{
    struct Hostile {
        const char* Name;
        Maker Make;
    };
    struct Way {
        const char* Name;
        std::vector<std::string> Options;
        bool Record; // a SAUCE record of 1000 columns after the text
    };
    const Hostile inputs[] = {{"clears", ClearsPiece}, {"corners", CornersPiece}, {"every cell", EveryCellPiece}};
    const Way ways[] = {{"-w1000", {"-w1000"}, false},
                        {"--html", {"--html"}, false},
                        {"--html, 1000 wide", {"--html"}, true},
                        {"--svg", {"--svg"}, false},
                        {"--sauce, 1000 wide", {"--sauce"}, true}};
    fs::path plain = dir / "plain", file = dir / "input";
    MakeInput(plain, PlainPiece, mebibytes << 20);
    std::vector<std::string> baseline{at2ansi, "-w80", plain.string(), "/dev/null"};
    std::printf("\n%-11s %-19s %13s %13s %11s\n", "input", "options", "-w80 MB/s", "at2ansi MB/s", "time ratio");
    double megabytes = static_cast<double>(mebibytes << 20) / 1e6;
    for (const Hostile& input : inputs) {
        std::optional<bool> made; // with a record or without
        for (const Way& way : ways) {
            if (made != way.Record)
                MakeInput(file, input.Make, mebibytes << 20, way.Record ? SauceRecord(1000) : "");
            made = way.Record;
            std::vector<std::string> command{at2ansi};
            command.insert(command.end(), way.Options.begin(), way.Options.end());
            command.insert(command.end(), {file.string(), "/dev/null"});
            Pair pair = TimePair(command, baseline, runs);
            std::printf("%-11s %-19s %13.0f %13.0f %11.2f\n", input.Name, way.Name, megabytes / pair.Theirs,
                        megabytes / pair.Ours, pair.Ratio);
        }
    }
}

// A folder of screens converted one process each, as a shell loop does it:
// what the user of small files waits for is mostly the start of a process.
void TimeSmallFiles(const std::string& at2ansi, const fs::path& dir, int runs)
{
    constexpr int Files = 2000;
    fs::path folder = dir / "screens";
    fs::create_directories(folder);
    std::mt19937 random(4096);
    for (int i = 0; i < Files; ++i)
        std::ofstream(folder / (std::to_string(i) + ".txt"), std::ios::binary) << DensePiece(random).substr(0, 4096);
    auto loop = [&](const std::string& convert) {
        return Shell("for f in " + Quoted(folder) + "/*.txt; do " + convert + "; done");
    };
    Pair pair = TimePair(loop(at2ansi + " \"$f\" \"$f.ans\""), loop("cat \"$f\" > \"$f.ans\""), runs);
    std::printf("%d files of 4 KiB, one process each: cat %.0f us, at2ansi %.0f us a file, time ratio %.2f\n",
                Files, pair.Theirs / Files * 1e6, pair.Ours / Files * 1e6, pair.Ratio);
}

} // namespace

int main(int argc, char** argv)
{
    std::size_t mebibytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;
    int runs = argc > 2 ? std::atoi(argv[2]) : 7;
    std::string at2ansi = (fs::path(argv[0]).parent_path() / ".." / "at2ansi").string();
    fs::path dir = fs::temp_directory_path() / ("at2ansi-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    TimeInputs(at2ansi, dir, mebibytes, runs, true);
    TimeHostileLayouts(at2ansi, dir, mebibytes, runs);
    TimeSmallFiles(at2ansi, dir, runs);
    // Another build, such as the portable one or an older one, the same way.
    if (argc > 3) {
        std::printf("\n%s:\n", argv[3]);
        TimeInputs(argv[3], dir, mebibytes, runs, false);
        TimeSmallFiles(argv[3], dir, runs);
    }
    fs::remove_all(dir);
}
