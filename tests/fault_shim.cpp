// Loaded into the command with LD_PRELOAD, this brings faults that no real
// device here shows on demand, each set by an environment variable:
//   AT2ANSI_FAIL_READ_AFTER=N   read() fails with EIO once N bytes were read:
//                               a disk going bad part-way through the input
//   AT2ANSI_FAIL_WRITE_AT=N     the write that would pass byte N of the output
//                               stops there and the next one fails with EAGAIN;
//                               later writes work: a socket whose reader
//                               stalls once, a non-blocking pipe
//   AT2ANSI_WRITE_NOTHING=1     writes to the output take nothing and return 0
//   AT2ANSI_WRITES_UP_TO=N      a write of more than N bytes fails with EMSGSIZE:
//                               what a pipe of N bytes cannot take at once
//   AT2ANSI_PROBE_OPEN=PATH     the first write to the output first tries to
//                               open PATH and says on the standard error how
//                               it went
// The output is any descriptor but the standard error.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

using ReadFunction = ssize_t (*)(int, void*, size_t);
using WriteFunction = ssize_t (*)(int, const void*, size_t);

long Setting(const char* name)
{
    const char* setting = std::getenv(name);
    return setting ? std::atol(setting) : -1;
}

// Tries the open while the process runs as it converts, and tells how it went.
void ProbeOpen(WriteFunction realWrite)
{
    const char* path = std::getenv("AT2ANSI_PROBE_OPEN");
    if (path == nullptr)
        return;
    int descriptor = open(path, O_RDONLY);
    char line[256];
    int length = std::snprintf(line, sizeof line, "probe: open %s: %s\n", path,
                               descriptor >= 0 ? "opened" : std::strerror(errno));
    realWrite(STDERR_FILENO, line, static_cast<size_t>(length));
}

WriteFunction RealWrite()
{
    static const auto real = reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
    return real;
}

} // namespace

extern "C" ssize_t read(int descriptor, void* buffer, size_t count)
{
    static const auto real = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
    static const long limit = Setting("AT2ANSI_FAIL_READ_AFTER");
    static long total = 0;
    if (limit >= 0) {
        if (total >= limit) {
            errno = EIO;
            return -1;
        }
        count = std::min<size_t>(count, static_cast<size_t>(limit - total));
    }
    ssize_t got = real(descriptor, buffer, count);
    if (got > 0)
        total += got;
    return got;
}

extern "C" ssize_t write(int descriptor, const void* data, size_t count)
{
    static const long failAt = Setting("AT2ANSI_FAIL_WRITE_AT");
    static const bool takeNothing = Setting("AT2ANSI_WRITE_NOTHING") == 1;
    static const long most = Setting("AT2ANSI_WRITES_UP_TO");
    static long total = 0;
    static bool failed = false;
    static bool probed = false;
    if (descriptor == STDERR_FILENO)
        return RealWrite()(descriptor, data, count);
    if (!probed) {
        probed = true;
        ProbeOpen(RealWrite());
    }
    if (takeNothing && count > 0)
        return 0;
    if (most >= 0 && count > static_cast<size_t>(most)) {
        errno = EMSGSIZE;
        return -1;
    }
    if (failAt >= 0 && !failed && total + static_cast<long>(count) > failAt) {
        count = static_cast<size_t>(failAt - total); // what lies before the failure
        if (count == 0) {
            failed = true;
            errno = EAGAIN;
            return -1;
        }
    }
    ssize_t written = RealWrite()(descriptor, data, count);
    if (written > 0)
        total += written;
    return written;
}
