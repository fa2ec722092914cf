/*
 * Reads and writes named files or the standard streams through descriptors, and hands them out as
 * callbacks with the HostFile as context. GuardStandardStreams has to run before other files are
 * opened, while a closed standard descriptor can still be noticed. A named output is opened with
 * its old contents intact; EmptyFirst puts off emptying it until the first write, or until
 * EmptyUnwrittenOutput if there was none.
 */
#include "../file_streams.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace at2ansi {

namespace {

bool StartedClosed[3];

bool TakeStandardStream(HostFile& file, int descriptor, int& error)
{
    // The descriptor leads to /dev/null by now, so without this check input would seem empty and
    // output would vanish as if written.
    if (StartedClosed[descriptor]) {
        error = EBADF;
        return false;
    }
    file.Descriptor = descriptor;
    return true;
}

long ReadFromFile(void* context, char* block, std::size_t capacity, int& error)
{
    int descriptor = static_cast<HostFile*>(context)->Descriptor;
    for (;;) {
        ssize_t count = read(descriptor, block, capacity);
        if (count >= 0)
            return count;
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
    }
}

// Only a regular file is emptied; a device or a pipe has nothing to empty.
bool EmptyRegularFile(int descriptor, int& error)
{
    struct stat status;
    if (fstat(descriptor, &status) != 0 || (S_ISREG(status.st_mode) && ftruncate(descriptor, 0) != 0)) {
        error = errno;
        return false;
    }
    return true;
}

std::size_t WriteToFile(void* context, const char* data, std::size_t size, int& error)
{
    auto& file = *static_cast<HostFile*>(context);
    if (file.EmptyFirst) {
        file.EmptyFirst = false;
        if (!EmptyRegularFile(file.Descriptor, error))
            return 0;
    }
    std::size_t written = 0;
    while (written < size) {
        ssize_t count = write(file.Descriptor, data + written, size - written);
        if (count > 0) {
            written += static_cast<std::size_t>(count);
        } else if (count == 0) {
            error = NoProgress; // trying again would only spin
            break;
        } else if (errno != EINTR) {
            error = errno;
            break;
        }
    }
    // Less than size only when error is set: if 300 of 1000 bytes go out before a failure, 300 is
    // returned.
    return written;
}

} // namespace

void GuardStandardStreams()
{
    for (int descriptor = 0; descriptor < 3; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        StartedClosed[descriptor] = true;
        // open takes the lowest free number, and those below are already in use, so this lands on
        // `descriptor` itself. Left free, 1 could go to a file opened later, which would then
        // receive the standard output.
        open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
}

bool OpenInputFile(HostFile& file, int& error)
{
    if (file.Path == nullptr) {
        if (!TakeStandardStream(file, STDIN_FILENO, error))
            return false;
    } else {
        file.Descriptor = open(file.Path, O_RDONLY | O_CLOEXEC);
    }
    struct stat status;
    if (file.Descriptor < 0 || fstat(file.Descriptor, &status) != 0) {
        error = errno;
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        error = EISDIR;
        CloseHostFile(file, error);
        return false;
    }
    file.MayWait = !S_ISREG(status.st_mode) && !S_ISBLK(status.st_mode);
    return true;
}

bool OpenOutputFile(HostFile& file, int& error)
{
    if (file.Path == nullptr)
        return TakeStandardStream(file, STDOUT_FILENO, error);
    file.Descriptor = open(file.Path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (file.Descriptor < 0) {
        error = errno;
        return false;
    }
    file.EmptyFirst = true;
    return true;
}

bool EmptyUnwrittenOutput(HostFile& file, int& error)
{
    if (!file.EmptyFirst)
        return true;
    file.EmptyFirst = false;
    return EmptyRegularFile(file.Descriptor, error);
}

// Device and inode together identify a file, so two hard links to it match. Both files must be
// open, as a failed fstat counts as different.
bool IsSameFile(const HostFile& a, const HostFile& b)
{
    struct stat first, second;
    return fstat(a.Descriptor, &first) == 0 && fstat(b.Descriptor, &second) == 0 &&
           S_ISREG(first.st_mode) && S_ISREG(second.st_mode) &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool CloseHostFile(HostFile& file, int& error)
{
    int descriptor = file.Descriptor;
    // Cleared first, so that a second call finds nothing to close.
    file.Descriptor = -1;
    if (file.Path == nullptr || descriptor < 0)
        return true;
    // After EINTR Linux has already released the descriptor, so the close is not repeated.
    if (close(descriptor) != 0 && errno != EINTR) {
        error = errno;
        return false;
    }
    return true;
}

// The source keeps a pointer to `file`, which must outlive it, and copies MayWait, so
// OpenInputFile comes first.
InputSource FileSource(HostFile& file)
{
    return {ReadFromFile, &file, file.MayWait};
}

OutputSink FileSink(HostFile& file)
{
    return {WriteToFile, &file};
}

} // namespace at2ansi
