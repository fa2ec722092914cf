// The host's files and standard streams, read and written in blocks.
// Everything is binary: bytes pass as they are, in both directions. Failures
// come as errno values on every host, so that messages read the same.
#pragma once

#include "host_handles.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace at2ansi {

// Large blocks keep the number of system calls small.
inline constexpr std::size_t FileBlockSize = 128 * 1024;

// The error of a write that the device took nothing of, which no errno names.
inline constexpr int NoProgress = -1;

// Notes which standard streams the program was started without. Such a
// stream then fails to open like a missing file; on POSIX its descriptor is
// held on /dev/null, so that no file opened later lands there.
void GuardStandardStreams();

// Opens `file.Path` for reading, or takes the standard input. A directory
// counts as a failure to open. False with `error` set on failure.
bool OpenInputFile(HostFile& file, int& error);

// Opens `file.Path` for writing, creating it if need be, or takes the
// standard output. A pipe is grown to hold a whole block where the host
// allows it (see BlockSizeFor). An existing file is not emptied yet, so
// that a run that has nothing to write keeps it: the sink empties it before
// its first write, or EmptyUnwrittenOutput at the end.
bool OpenOutputFile(HostFile& file, int& error);

// Empties an output file that nothing was written to yet: before its first
// write, and at the end of a run whose input ended cleanly.
bool EmptyUnwrittenOutput(HostFile& file, int& error);

// How much to hand to the output at a time: a whole block, or what a pipe
// that could not be grown holds, so that no write waits half-done.
std::size_t BlockSizeFor(const HostFile& file);

enum class Sameness { Different, Same, Unknown };

// Whether both are the same file that keeps what is written to it, a
// regular file or a block device, whatever path led to each. A terminal, a
// pipe or /dev/null is never the same file. Unknown where the host cannot
// tell, which the command takes as the same.
Sameness CompareFiles(const HostFile& a, const HostFile& b);

// Whether the end of an opened input can be read on its own, before or
// after the rest: a regular file, not a pipe or a terminal.
bool HasReadableEnd(const HostFile& file);

// Reads the last `end.size()` bytes of what is still to be read of such a
// file (all of it when that is shorter) without moving its offset, so that
// the text is still read from where it starts; `got` says how many, and
// `before` how many come before them. False with `error` set on failure.
bool ReadFileEnd(HostFile& file, std::span<char> end, std::size_t& got, std::uint64_t& before, int& error);

// The folder for temporary files: $TMPDIR, else /tmp; on Windows, the one
// that GetTempPath names.
std::string TemporaryFolder();

// Opens a new file in that folder to read and write, for an input that
// must be read as a file but comes as a pipe. It goes when it is closed,
// however the run ends: made without a name where the file system can,
// else named, for its owner alone, and unlinked at once; on Windows,
// deleted on its close. False with `error` set.
bool OpenTemporaryFile(HostFile& file, int& error);

// Moves a file's offset back to its start.
bool RewindFile(HostFile& file, int& error);

// Closes a file opened above; the standard streams stay open.
bool CloseHostFile(HostFile& file, int& error);

// Reads up to `capacity` bytes of an opened file into `block`: how many, 0
// at its end, or -1 with `error` set. From a pipe or a terminal
// (HostFile::MayWait) a read may wait for the writer.
long ReadHostFile(HostFile& file, char* block, std::size_t capacity, int& error);

// Writes `size` bytes to an opened file, emptying it first where it is
// still to be emptied: how many were written, fewer with `error` set
// (NoProgress for a device that took nothing) when the write failed.
std::size_t WriteHostFile(HostFile& file, const char* data, std::size_t size, int& error);

} // namespace at2ansi
