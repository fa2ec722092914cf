/*
 * Opens, reads, writes, compares and closes the command's files through POSIX descriptors kept in
 * a HostFile. GuardStandardStreams has to run before any file is opened: it fills StartedClosed,
 * which decides whether a file without a path may use its standard stream. Opening notes a file's
 * kind and identity, and CompareFiles and HasReadableEnd answer from those fields alone. A named
 * output keeps its old contents until the first write, when EmptyUnwrittenOutput empties it.
 * Failures leave an errno value, or NoProgress, in `error`.
 */
#include "../file_streams.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/loop.h>
#include <sys/ioctl.h>
#endif

namespace at2ansi {

namespace {

// Indexed by descriptor number; true for one that was closed when GuardStandardStreams looked.
bool StartedClosed[3];

// Leaves Owned alone, so that CloseHostFile will not close a standard stream. One that started
// closed is refused, because its number may now lead to /dev/null, which would read as empty or
// swallow the output without an error.
bool TakeStandardStream(HostFile& file, int descriptor, int& error)
{
    if (StartedClosed[descriptor]) {
        error = EBADF;
        return false;
    }
    file.Descriptor = descriptor;
    return true;
}

// Notes what kind of file an opened descriptor is.
bool NoteKind(HostFile& file, int& error)
{
    struct stat status;
    if (fstat(file.Descriptor, &status) != 0) {
        error = errno;
        return false;
    }
    file.Mode = status.st_mode;
    // A block device is the device it names, through whichever node.
    file.Device = S_ISBLK(status.st_mode) ? status.st_rdev : status.st_dev;
    // Two nodes for one disk have different inodes, so the inode is dropped and Device alone
    // decides in CompareFiles.
    file.Inode = S_ISBLK(status.st_mode) ? 0 : status.st_ino;
#if defined(__linux__)
    // What is written to a loop device is written to the file it shows.
    loop_info64 loop;
    // The ioctl fails for a block device that is no loop device, or that has no file attached; the
    // Shown fields then keep their 0, which stands for showing nothing.
    if (S_ISBLK(status.st_mode) && ioctl(file.Descriptor, LOOP_GET_STATUS64, &loop) == 0) {
        file.ShownDevice = loop.lo_device;
        file.ShownInode = loop.lo_inode;
    }
#endif
    return true;
}

// Whether `device` is a loop device that shows `file`.
bool Shows(const HostFile& device, const HostFile& file)
{
    return device.ShownInode != 0 && S_ISREG(file.Mode) && device.ShownDevice == file.Device &&
           device.ShownInode == file.Inode;
}

// Only a regular file is emptied; a device or a pipe has nothing to empty.
bool EmptyRegularFile(const HostFile& file, int& error)
{
    if (S_ISREG(file.Mode) && ftruncate(file.Descriptor, 0) != 0) {
        error = errno;
        return false;
    }
    return true;
}

// A file with no name in `folder`, or one whose name goes at once; -1 with
// errno set on failure.
int OpenUnnamedFile(const std::string& folder)
{
#if defined(O_TMPFILE)
    int descriptor = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Kernels and file systems without unnamed files refuse them so.
    if (descriptor >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return descriptor;
#endif
    std::string path = folder + "/at2ansi-XXXXXX";
    int named = mkostemp(path.data(), O_CLOEXEC);
    // Unlinking takes away only the name; the file itself lasts until its descriptor is closed.
    if (named >= 0 && unlink(path.c_str()) != 0) {
        // close may change errno, so the reason for the failed unlink is kept across it.
        int error = errno;
        close(named);
        errno = error;
        return -1;
    }
    return named;
}

} // namespace

// Goes upwards because open returns the lowest free number: with 0 open and 1 closed, /dev/null
// lands on 1. Left free, that number would go to the next file opened, which would then pass for a
// standard stream.
void GuardStandardStreams()
{
    for (int descriptor = 0; descriptor < 3; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        StartedClosed[descriptor] = true;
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
        // Set before the open is checked, which does no harm: CloseHostFile passes over a negative
        // descriptor.
        file.Owned = true;
    }
    if (file.Descriptor < 0) {
        error = errno;
        return false;
    }
    if (!NoteKind(file, error))
        return false;
    // open accepts a directory for reading and only the first read would fail, so it is refused
    // here. `error` keeps EISDIR unless the close fails too.
    if (S_ISDIR(file.Mode)) {
        error = EISDIR;
        CloseHostFile(file, error);
        return false;
    }
    file.MayWait = !S_ISREG(file.Mode) && !S_ISBLK(file.Mode);
    return true;
}

bool OpenOutputFile(HostFile& file, int& error)
{
    if (file.Path == nullptr) {
        if (!TakeStandardStream(file, STDOUT_FILENO, error))
            return false;
    } else {
        // O_TRUNC is left out because it would wipe the input at once if both paths led to one
        // file.
        file.Descriptor = open(file.Path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (file.Descriptor < 0) {
            error = errno;
            return false;
        }
        // Standard output does not get this flag, so a file that the shell opened with >> keeps
        // what it holds.
        file.EmptyFirst = true;
        file.Owned = true;
    }
    if (!NoteKind(file, error))
        return false;
    file.MayWait = !S_ISREG(file.Mode) && !S_ISBLK(file.Mode);
#ifdef F_SETPIPE_SZ
    // Writes of a whole block into a pipe that holds less would each wait
    // for the reader half-way; a failure here only leaves the pipe as it is.
    if (S_ISFIFO(file.Mode))
        fcntl(file.Descriptor, F_SETPIPE_SZ, static_cast<int>(FileBlockSize));
#endif
    return true;
}

// The pipe is asked for its real capacity, since the kernel may have refused the size that
// OpenOutputFile requested. If it holds 65536 bytes and FileBlockSize is larger, blocks are 65536
// bytes.
std::size_t BlockSizeFor(const HostFile& file)
{
#ifdef F_GETPIPE_SZ
    if (S_ISFIFO(file.Mode)) {
        int capacity = fcntl(file.Descriptor, F_GETPIPE_SZ);
        if (capacity > 0)
            return std::min(FileBlockSize, static_cast<std::size_t>(capacity));
    }
#endif
    return FileBlockSize;
}

// The flag is cleared before the attempt, so emptying is tried once at the most. WriteHostFile
// calls this ahead of its first byte; called by itself, it empties an output to which nothing is
// written.
bool EmptyUnwrittenOutput(HostFile& file, int& error)
{
    if (!file.EmptyFirst)
        return true;
    file.EmptyFirst = false;
    return EmptyRegularFile(file, error);
}

// Two files are the same when both are regular or both block devices with equal numbers, when both
// are loop devices showing one file, or when one is a loop device that shows the other. Pipes and
// terminals match nothing, not even themselves.
Sameness CompareFiles(const HostFile& a, const HostFile& b)
{
    bool keeps = (S_ISREG(a.Mode) && S_ISREG(b.Mode)) || (S_ISBLK(a.Mode) && S_ISBLK(b.Mode));
    bool bothShowOne = a.ShownInode != 0 && a.ShownDevice == b.ShownDevice && a.ShownInode == b.ShownInode;
    bool same = (keeps && a.Device == b.Device && a.Inode == b.Inode) || bothShowOne || Shows(a, b) || Shows(b, a);
    return same ? Sameness::Same : Sameness::Different;
}

bool HasReadableEnd(const HostFile& file)
{
    return S_ISREG(file.Mode);
}

// Reads the last bytes between the current position and the end, and counts in `before` those
// skipped. At position 100 of a 1000-byte file with room for 128, left is 900, before is 772 and
// reading starts at 872. pread does not move the position, so ordinary reading can go on from 100.
bool ReadFileEnd(HostFile& file, std::span<char> end, std::size_t& got, std::uint64_t& before, int& error)
{
    got = 0;
    struct stat status;
    off_t position = lseek(file.Descriptor, 0, SEEK_CUR);
    if (position < 0 || fstat(file.Descriptor, &status) != 0) {
        error = errno;
        return false;
    }
    // The position may lie past the end of the file; the negative difference then counts as
    // nothing left.
    auto left = static_cast<std::uint64_t>(std::max<off_t>(status.st_size - position, 0));
    std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(left, end.size()));
    before = left - wanted;
    off_t from = position + static_cast<off_t>(before);
    while (got < wanted) {
        ssize_t count = pread(file.Descriptor, end.data() + got, wanted - got, from + static_cast<off_t>(got));
        if (count == 0)
            break; // the file shrank since: what was read is its end
        if (count < 0 && errno != EINTR) {
            error = errno;
            return false;
        }
        if (count > 0)
            got += static_cast<std::size_t>(count);
    }
    return true;
}

// An empty TMPDIR counts as unset; otherwise the fallback path in OpenUnnamedFile would lie in the
// root folder.
std::string TemporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

bool OpenTemporaryFile(HostFile& file, int& error)
{
    file.Descriptor = OpenUnnamedFile(TemporaryFolder());
    if (file.Descriptor < 0) {
        error = errno;
        return false;
    }
    file.Owned = true;
    return NoteKind(file, error);
}

// Writing and reading share one position, so a file just written must be rewound before it is read
// back.
bool RewindFile(HostFile& file, int& error)
{
    if (lseek(file.Descriptor, 0, SEEK_SET) == 0)
        return true;
    error = errno;
    return false;
}

// The descriptor is forgotten first, so a second call finds -1 and does nothing. `error` is
// touched only when closing fails.
bool CloseHostFile(HostFile& file, int& error)
{
    int descriptor = file.Descriptor;
    file.Descriptor = -1;
    if (!file.Owned || descriptor < 0)
        return true;
    file.Owned = false;
    // On Linux the descriptor is already released when close reports EINTR; closing it again could
    // hit another file that got the same number.
    if (close(descriptor) != 0 && errno != EINTR) {
        error = errno;
        return false;
    }
    return true;
}

// Returns the bytes read, 0 at the end of the input, or -1 with `error` set. A pipe or terminal
// may give fewer than `capacity` long before its end.
long ReadHostFile(HostFile& file, char* block, std::size_t capacity, int& error)
{
    int descriptor = file.Descriptor;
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

// write may take only part of the data, so the loop goes on with the rest. A result below `size`
// comes with the reason in `error`.
std::size_t WriteHostFile(HostFile& file, const char* data, std::size_t size, int& error)
{
    if (!EmptyUnwrittenOutput(file, error))
        return 0;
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
    return written;
}

} // namespace at2ansi
