// The host's files and standard streams behind InputStream and OutputStream.
// Everything is binary: bytes pass as they are, in both directions. Failures
// come as errno values on every host, so that messages read the same.
#pragma once

#include "../lib/streams/input_stream.hpp"
#include "../lib/streams/output_stream.hpp"
#include "host_handles.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace at2ansi {

// Large blocks keep the number of system calls small.
inline constexpr std::size_t FileBlockSize = 128 * 1024;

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

// The source of an opened input file.
InputSource FileSource(HostFile& file);
OutputSink FileSink(HostFile& file);

} // namespace at2ansi
