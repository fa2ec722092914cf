// The caller's buffer as the C interface's sink: it takes what fits and
// refuses the rest, so that no write ever goes past the capacity given,
// even should a bound fall short.
#pragma once

#include <cstddef>
#include <cstring>

namespace at2ansi {

// Thrown through the converter when a write would not fit; the converter
// then rolls back as it does for any sink that throws.
struct NoRoom {};

struct BufferSink {
    char* Buffer;
    std::size_t Capacity;
    std::size_t* Written; // bytes written so far, at most Capacity

    void operator()(const char* data, std::size_t size) const
    {
        if (size > Capacity - *Written)
            throw NoRoom{};
        std::memcpy(Buffer + *Written, data, size);
        *Written += size;
    }
};

} // namespace at2ansi
