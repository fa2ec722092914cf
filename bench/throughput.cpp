// Times at2ansi against cat on inputs it makes itself: plain text, text
// with a colour code every 10 to 20 characters, a worst case of at-signs
// and unfinished codes, and box art, with a frame or shading character in
// about every third character; by default and with the options. Runs
// alternate between the two commands; each figure is the median of its
// runs. Files are read from the page cache and the output goes to /dev/null.
//
//   throughput [MEBIBYTES [RUNS]]     (defaults: 256 and 7)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// Runs a command with no terminal, its output to /dev/null.
Timing Time(const std::vector<std::string>& command)
{
    std::fflush(stdout);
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

std::string DensePiece(std::mt19937& random)
{
    const char* hex = "0123456789ABCDEF";
    std::string piece;
    while (piece.size() < 4096) {
        piece += '@';
        piece += hex[random() % 16];
        piece += hex[random() % 16];
        piece += '@';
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
    const char* hex = "0123456789ABCDEF";
    std::string piece;
    while (piece.size() < 4096) {
        piece += '@';
        piece += hex[random() % 16];
        piece += hex[random() % 16];
        piece += '@';
        for (int i = 0; i < 24; ++i)
            piece += random() % 3 ? "board  sysop"[random() % 12] : art[random() % 16];
    }
    return piece;
}

void MakeInput(const fs::path& path, Maker maker, std::size_t size)
{
    std::mt19937 random(20261222);
    std::ofstream out(path, std::ios::binary);
    std::string block;
    while (block.size() < (1u << 20))
        block += maker(random);
    block.resize(1u << 20);
    for (std::size_t written = 0; written < size; written += block.size())
        out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - written)));
}

} // namespace

int main(int argc, char** argv)
{
    std::size_t mebibytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;
    int runs = argc > 2 ? std::atoi(argv[2]) : 7;
    std::string at2ansi = (fs::path(argv[0]).parent_path() / ".." / "at2ansi").string();
    fs::path dir = fs::temp_directory_path() / ("at2ansi-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);

    struct Input {
        const char* Name;
        Maker Make;
        const char* Options; // empty for none
    };
    const Input inputs[] = {
        {"plain", PlainPiece, ""},      {"code-dense", DensePiece, ""},     {"worst case", WorstPiece, ""},
        {"plain", PlainPiece, "-u"},    {"code-dense", DensePiece, "-u"},   {"worst case", WorstPiece, "-u"},
        {"box art", BoxArtPiece, "-u"}, {"code-dense", DensePiece, "--vga"},
    };

    std::printf("%-11s %-8s %10s %13s %9s %10s\n", "input", "options", "cat MB/s", "at2ansi MB/s", "ratio",
                "peak KiB");
    Maker made = nullptr;
    fs::path file = dir / "input";
    for (const Input& input : inputs) {
        if (input.Make != made)
            MakeInput(file, input.Make, mebibytes << 20);
        made = input.Make;
        std::vector<std::string> command{at2ansi, file.string(), "/dev/null"};
        if (*input.Options)
            command.insert(command.begin() + 1, input.Options);
        std::vector<double> cat, ours;
        long peak = 0;
        Time({"cat", file.string()}); // into the page cache
        for (int run = 0; run < runs; ++run) {
            cat.push_back(Time({"cat", file.string()}).Seconds);
            Timing timing = Time(command);
            ours.push_back(timing.Seconds);
            peak = std::max(peak, timing.PeakKibibytes);
        }
        double megabytes = static_cast<double>(mebibytes << 20) / 1e6;
        double catRate = megabytes / Median(cat), ourRate = megabytes / Median(ours);
        std::printf("%-11s %-8s %10.0f %13.0f %9.2f %10ld\n", input.Name, *input.Options ? input.Options : "-",
                    catRate, ourRate, ourRate / catRate, peak);
    }

    fs::path small = dir / "small";
    MakeInput(small, DensePiece, 1u << 20);
    std::printf("peak KiB for a 1 MiB code-dense input: %ld\n", Time({at2ansi, small.string(), "/dev/null"}).PeakKibibytes);
    fs::remove_all(dir);
}
