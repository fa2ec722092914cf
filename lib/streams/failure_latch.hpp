// One flag for the whole run: once any open, read, write or close fails,
// nothing more is read or written. Each stream keeps the first failure it
// met so that the command can say what went wrong.
#pragma once

namespace at2ansi {

struct FailureLatch {
    bool Set = false;
};

// The error of a write that the device took nothing of, which no errno names.
inline constexpr int NoProgress = -1;

struct StreamFailure {
    const char* Action = nullptr; // "open", "read", "write" or "close"; null while none failed
    int Error = 0;                // errno value, or NoProgress
};

inline void LatchFailure(FailureLatch& latch, StreamFailure& failure, const char* action,
                         int error)
{
    latch.Set = true;
    if (failure.Action == nullptr) {
        failure.Action = action;
        failure.Error = error;
    }
}

} // namespace at2ansi
