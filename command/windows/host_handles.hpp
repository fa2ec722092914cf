// What the command holds of each file and of the console on Windows hosts.
#pragma once

namespace at2ansi {

struct HostFile {
    const char* Path = nullptr; // null for the standard stream
    void* Handle = nullptr;     // a Windows HANDLE
    bool MayWait = false;       // a pipe, terminal or socket, whose reads may wait for the writer, its writes for the reader
    bool Owned = false;         // opened here, and so closed here: a named file, or a temporary one
    bool EmptyFirst = false;    // an output file still to be emptied before the first write
};

struct Console {
    void* Handle = nullptr; // a Windows HANDLE
};

} // namespace at2ansi
