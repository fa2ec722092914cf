/*
 * Opens, reads, writes, compares and closes the command's files through Windows handles kept in a
 * HostFile. GuardStandardStreams has to run before a standard stream is taken, since StartedClosed
 * decides whether it is accepted. Paths are UTF-8 and are widened for the calls that take UTF-16.
 * A named output keeps its old contents until EmptyUnwrittenOutput runs ahead of the first write.
 * Failed Windows calls are reported as errno values, which ErrorNumber picks.
 */
#include "../file_streams.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <windows.h>

namespace at2ansi {

namespace {

bool StartedClosed[2]; // standard input, standard output

// Windows' reasons, told as the errno values that the messages name.
int ErrorNumber(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_BROKEN_PIPE:
    // A write to a pipe whose reader is closing or gone can fail with either of these.
    case ERROR_NO_DATA:
        return EPIPE;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    default:
        return EIO;
    }
}

// The first call counts the ending zero, because -1 is given as the length: "a.txt" gives 6 and
// the string gets 5 characters. The second call's zero lands on the string's own terminator. A
// failed conversion gives an empty string.
std::wstring Wide(const char* utf8)
{
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring wide(length > 0 ? length - 1 : 0, L'\0');
    if (length > 1)
        MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), length);
    return wide;
}

// Must come straight after the failed call, before another one replaces the last error. It returns
// false so that it can end an expression, as in `call || Fail(error)`.
bool Fail(int& error)
{
    error = ErrorNumber(GetLastError());
    return false;
}

// GetStdHandle gives null where there is no such stream, and CreateFileW gives
// INVALID_HANDLE_VALUE on failure, so both are tested.
bool IsUsable(HANDLE handle)
{
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// `index` is the place in StartedClosed that belongs to `which`: 0 for input, 1 for output. Owned
// is left alone, so CloseHostFile will not close the stream.
bool TakeStandardStream(HostFile& file, DWORD which, int index, int& error)
{
    file.Handle = GetStdHandle(which);
    if (StartedClosed[index] || !IsUsable(file.Handle)) {
        error = EBADF;
        return false;
    }
    return true;
}

// Only a file on disk is emptied; a device or a pipe has nothing to empty.
bool EmptyDiskFile(HANDLE handle, int& error)
{
    if (GetFileType(handle) != FILE_TYPE_DISK)
        return true;
    // SetEndOfFile cuts the file at the handle's pointer, so it empties the file only while that
    // pointer is still at the start.
    return SetEndOfFile(handle) || Fail(error);
}

// Which file a handle is: its number on its volume, and the volume's serial
// number, 0 where the host cannot say (as Wine for a handle that it was
// started with). The number in the older form, where the newer fails, is
// the same number.
bool Identify(HANDLE handle, FILE_ID_INFO& id)
{
    if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id))
        return true;
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handle, &information))
        return false;
    id = {};
    id.VolumeSerialNumber = information.dwVolumeSerialNumber;
    // The older call gives the number in two halves: high 2 and low 5 make 8589934597. It fills
    // the first 8 of the identifier's 16 bytes; the others must be zero, as CompareFiles compares
    // them all.
    ULONGLONG index = static_cast<ULONGLONG>(information.nFileIndexHigh) << 32 | information.nFileIndexLow;
    std::memcpy(id.FileId.Identifier, &index, sizeof index);
    return true;
}

} // namespace

void GuardStandardStreams()
{
    StartedClosed[0] = !IsUsable(GetStdHandle(STD_INPUT_HANDLE));
    StartedClosed[1] = !IsUsable(GetStdHandle(STD_OUTPUT_HANDLE));
}

bool OpenNamedInput(HostFile& file, int& error)
{
    std::wstring path = Wide(file.Path);
    // Opening a directory would fail as access denied, told as EACCES, so it is looked for first.
    // If the attributes cannot be had, the open below finds the reason.
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error = EISDIR;
        return false;
    }
    // Without FILE_SHARE_WRITE, opening the same file as the output would fail as a sharing
    // violation before CompareFiles could tell that the two are one.
    file.Handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    file.Owned = true;
    return IsUsable(file.Handle) || Fail(error);
}

bool OpenInputFile(HostFile& file, int& error)
{
    bool opened = file.Path == nullptr ? TakeStandardStream(file, STD_INPUT_HANDLE, 0, error)
                                       : OpenNamedInput(file, error);
    if (opened)
        file.MayWait = GetFileType(file.Handle) != FILE_TYPE_DISK;
    return opened;
}

bool OpenOutputFile(HostFile& file, int& error)
{
    if (file.Path == nullptr) {
        if (!TakeStandardStream(file, STD_OUTPUT_HANDLE, 1, error))
            return false;
    } else {
        // OPEN_ALWAYS creates a missing file but leaves an existing one's contents, where
        // CREATE_ALWAYS would wipe them at once, even if the file is also the input.
        file.Handle = CreateFileW(Wide(file.Path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (!IsUsable(file.Handle))
            return Fail(error);
        // Not set for standard output, so a file redirected with >> is not emptied.
        file.EmptyFirst = true;
        file.Owned = true;
    }
    file.MayWait = GetFileType(file.Handle) != FILE_TYPE_DISK;
    return true;
}

bool EmptyUnwrittenOutput(HostFile& file, int& error)
{
    if (!file.EmptyFirst)
        return true;
    // Cleared before the attempt, so that a failed emptying is reported once and not tried again.
    file.EmptyFirst = false;
    return EmptyDiskFile(file.Handle, error);
}

// Blocks are written whole whatever the output is; a pipe is left as it is.
std::size_t BlockSizeFor(const HostFile&)
{
    return FileBlockSize;
}

// Different file numbers settle the matter whatever the volumes are. Equal ones do not: two
// volumes may each have a file 42, so with a serial number of 0 on either side the answer is
// Unknown.
Sameness CompareFiles(const HostFile& a, const HostFile& b)
{
    if (GetFileType(a.Handle) != FILE_TYPE_DISK || GetFileType(b.Handle) != FILE_TYPE_DISK)
        return Sameness::Different;
    FILE_ID_INFO first, second;
    if (!Identify(a.Handle, first) || !Identify(b.Handle, second))
        return Sameness::Unknown;
    if (std::memcmp(&first.FileId, &second.FileId, sizeof first.FileId) != 0)
        return Sameness::Different;
    if (first.VolumeSerialNumber == 0 || second.VolumeSerialNumber == 0)
        return Sameness::Unknown;
    return first.VolumeSerialNumber == second.VolumeSerialNumber ? Sameness::Same : Sameness::Different;
}

bool HasReadableEnd(const HostFile& file)
{
    return GetFileType(file.Handle) == FILE_TYPE_DISK;
}

// A read at an offset moves a synchronous handle's file pointer, so it is
// put back where it was.
bool ReadFileEnd(HostFile& file, std::span<char> end, std::size_t& got, std::uint64_t& before, int& error)
{
    got = 0;
    LARGE_INTEGER size, zero{}, position;
    if (!GetFileSizeEx(file.Handle, &size) || !SetFilePointerEx(file.Handle, zero, &position, FILE_CURRENT))
        return Fail(error);
    // With the pointer at 450 in a 500-byte file and room for 128, left and wanted are 50, before
    // is 0 and reading starts at 450. A pointer past the end counts as nothing left.
    auto left = static_cast<unsigned long long>(std::max<long long>(size.QuadPart - position.QuadPart, 0));
    auto wanted = static_cast<DWORD>(std::min<unsigned long long>(left, end.size()));
    before = left - wanted;
    OVERLAPPED at{};
    unsigned long long from = static_cast<unsigned long long>(position.QuadPart) + before;
    // The offset goes in as two 32-bit halves: 4294967396 becomes a high part of 1 and a low part
    // of 100.
    at.Offset = static_cast<DWORD>(from);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    DWORD count = 0;
    // A read that starts at the end of the file fails with ERROR_HANDLE_EOF when it is given an
    // offset; that is taken as a read of 0 bytes.
    bool read = ::ReadFile(file.Handle, end.data(), wanted, &count, &at) || GetLastError() == ERROR_HANDLE_EOF;
    // The reason is taken now, before the call that puts the pointer back can replace it.
    if (!read)
        Fail(error);
    got = count;
    return SetFilePointerEx(file.Handle, position, nullptr, FILE_BEGIN) ? read : Fail(error);
}

std::string TemporaryFolder()
{
    wchar_t folder[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    // A length above MAX_PATH is not what was written but the size the buffer would have needed.
    if (length == 0 || length > MAX_PATH)
        return "."; // a folder named longer than a path may be: the current one stands in
    if (length > 1 && folder[length - 1] == L'\\')
        --length; // named as the folder, not as a path inside it
    // The length is given, not -1, so `size` counts no ending zero and nothing is taken off,
    // unlike in Wide.
    int size = WideCharToMultiByte(CP_UTF8, 0, folder, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(std::max(size, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, folder, static_cast<int>(length), utf8.data(), size, nullptr, nullptr);
    return utf8;
}

// GetTempFileName makes the file, under a name that no other file has.
bool OpenTemporaryFile(HostFile& file, int& error)
{
    wchar_t path[MAX_PATH + 1];
    if (GetTempFileNameW(Wide(TemporaryFolder().c_str()).c_str(), L"at2", 0, path) == 0)
        return Fail(error);
    // The file already exists and is empty, hence TRUNCATE_EXISTING. It is deleted when its last
    // handle closes, even if the process is ended early, and until then nobody else can open it
    // for reading or writing.
    file.Handle = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (IsUsable(file.Handle)) {
        file.Owned = true;
        return true;
    }
    // The reason is noted before DeleteFileW can replace it. The file must be deleted by name
    // here, as no handle was opened that would do so on closing.
    Fail(error);
    DeleteFileW(path);
    return false;
}

bool RewindFile(HostFile& file, int& error)
{
    LARGE_INTEGER start{};
    return SetFilePointerEx(file.Handle, start, nullptr, FILE_BEGIN) || Fail(error);
}

// The handle is forgotten first, so a second call does nothing. Closing a file from
// OpenTemporaryFile also deletes it.
bool CloseHostFile(HostFile& file, int& error)
{
    HANDLE handle = file.Handle;
    file.Handle = nullptr;
    if (!file.Owned || !IsUsable(handle))
        return true;
    file.Owned = false;
    return CloseHandle(handle) || Fail(error);
}

long ReadHostFile(HostFile& file, char* block, std::size_t capacity, int& error)
{
    HANDLE handle = file.Handle;
    DWORD count = 0;
    if (::ReadFile(handle, block, static_cast<DWORD>(capacity), &count, nullptr))
        return static_cast<long>(count);
    // A pipe whose writer has gone ends in an error, not in a count of 0, so that error is told
    // apart from real failures.
    DWORD reason = GetLastError();
    if (reason == ERROR_BROKEN_PIPE || reason == ERROR_HANDLE_EOF)
        return 0; // the writer has closed its end: the input is over
    error = ErrorNumber(reason);
    return -1;
}

std::size_t WriteHostFile(HostFile& file, const char* data, std::size_t size, int& error)
{
    HANDLE handle = file.Handle;
    if (!EmptyUnwrittenOutput(file, error))
        return 0;
    std::size_t written = 0;
    while (written < size) {
        DWORD count = 0;
        // WriteFile takes a 32-bit count, so at most 1 GiB is offered at a time: 2.5 GiB goes as
        // 1, 1 and 0.5 when each piece is taken whole.
        DWORD piece = static_cast<DWORD>(size - written > (1u << 30) ? (1u << 30) : size - written);
        if (!::WriteFile(handle, data + written, piece, &count, nullptr)) {
            error = ErrorNumber(GetLastError());
            break;
        }
        if (count == 0) {
            error = NoProgress; // trying again would only spin
            break;
        }
        written += count;
    }
    return written;
}

} // namespace at2ansi
