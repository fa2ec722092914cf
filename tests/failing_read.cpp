// Loaded into the command with LD_PRELOAD, this makes read() fail with EIO
// once AT2ANSI_FAIL_READ_AFTER bytes have been read: a disk going bad
// part-way through the input, which no real device here can show.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace {

using ReadFunction = ssize_t (*)(int, void*, size_t);

long Limit()
{
    const char* setting = std::getenv("AT2ANSI_FAIL_READ_AFTER");
    return setting ? std::atol(setting) : -1;
}

} // namespace

extern "C" ssize_t read(int descriptor, void* buffer, size_t count)
{
    static const auto real = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
    static const long limit = Limit();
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
