// What the command holds of each file and of the console on POSIX hosts.
#pragma once

namespace at2ansi {

struct HostFile {
    const char* Path = nullptr; // null for the standard stream
    int Descriptor = -1;
    // What kind of file it is, and which, noted once when it is opened: a
    // file system and an inode, or for a block device its device number;
    // for a loop device, also the file that it shows.
    unsigned Mode = 0;
    unsigned long long Device = 0, Inode = 0;
    unsigned long long ShownDevice = 0, ShownInode = 0;
    bool MayWait = false;       // a pipe, terminal or socket, whose reads may wait for the writer, its writes for the reader
    bool Owned = false;         // opened here, and so closed here: a named file, or a temporary one
    bool EmptyFirst = false;    // an output file still to be emptied before the first write
};

struct Console {
    int Descriptor = -1;
};

} // namespace at2ansi
