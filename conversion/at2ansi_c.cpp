// The C interface: a thin layer over at2ansi::Converter that turns its
// exceptions into error codes, so that none ever reaches a C caller.
#include <at2ansi/at2ansi.h>
#include <at2ansi/at2ansi.hpp>

#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

struct at2ansi_converter {
    at2ansi::Converter Converter;
};

namespace {

// Thrown through the converter when a C sink asks to stop; the converter
// then rolls back as it does for any sink that throws.
struct SinkStopped {};

struct CSink {
    at2ansi_sink Sink;
    void* Context;

    void operator()(std::string_view text) const
    {
        if (Sink(Context, text.data(), text.size()) != 0)
            throw SinkStopped{};
    }
};

// Writes into a buffer that at2ansi_bound has shown to be large enough.
struct BufferSink {
    char* Buffer;
    std::size_t* Written;

    void operator()(std::string_view text) const
    {
        std::memcpy(Buffer + *Written, text.data(), text.size());
        *Written += text.size();
    }
};

template <typename Work>
int Guarded(Work work) noexcept
{
    try {
        work();
        return AT2ANSI_OK;
    } catch (const SinkStopped&) {
        return AT2ANSI_SINK_STOPPED;
    } catch (const std::bad_alloc&) {
        return AT2ANSI_NO_MEMORY;
    }
}

// A code of four characters writes at most 14 bytes; anything else writes
// at most one byte a character.
constexpr std::size_t MostBytesPerFourCharacters = 14;
constexpr std::size_t MostHeldBack = at2ansi::LongestCode - 1;
// Finishing converts the characters held back, at most one code.
constexpr std::size_t MostFinishing = MostBytesPerFourCharacters;

} // namespace

extern "C" {

const char* at2ansi_version(void)
{
    return AT2ANSI_VERSION_STRING;
}

const char* at2ansi_error_message(int error)
{
    switch (error) {
    case AT2ANSI_OK:
        return "success";
    case AT2ANSI_NO_MEMORY:
        return "out of memory";
    case AT2ANSI_NO_ROOM:
        return "no room in the buffer";
    case AT2ANSI_SINK_STOPPED:
        return "stopped by the sink";
    default:
        return "unknown error";
    }
}

at2ansi_converter* at2ansi_new(unsigned flags)
{
    if (flags != AT2ANSI_DEFAULT)
        return nullptr;
    return new (std::nothrow) at2ansi_converter;
}

void at2ansi_free(at2ansi_converter* converter)
{
    delete converter;
}

int at2ansi_convert(at2ansi_converter* converter, const char* piece, size_t size, at2ansi_sink sink,
                    void* context)
{
    return Guarded([&] { converter->Converter.ConvertPiece({piece, size}, CSink{sink, context}); });
}

int at2ansi_finish(at2ansi_converter* converter, at2ansi_sink sink, void* context)
{
    return Guarded([&] { converter->Converter.Finish(CSink{sink, context}); });
}

size_t at2ansi_bound(const at2ansi_converter*, size_t size)
{
    if (size == 0)
        return MostFinishing;
    // The held-back characters may make a code with the first new ones.
    std::size_t characters = size + MostHeldBack;
    std::size_t fours = characters / 4 + (characters % 4 != 0);
    if (characters < size || fours > (SIZE_MAX - MostFinishing) / MostBytesPerFourCharacters)
        return SIZE_MAX;
    return fours * MostBytesPerFourCharacters + MostFinishing;
}

int at2ansi_convert_into(at2ansi_converter* converter, const char* piece, size_t size, char* buffer,
                         size_t capacity, size_t* written)
{
    *written = 0;
    if (capacity < at2ansi_bound(converter, size))
        return AT2ANSI_NO_ROOM;
    return Guarded([&] { converter->Converter.ConvertPiece({piece, size}, BufferSink{buffer, written}); });
}

int at2ansi_finish_into(at2ansi_converter* converter, char* buffer, size_t capacity, size_t* written)
{
    *written = 0;
    if (capacity < at2ansi_bound(converter, 0))
        return AT2ANSI_NO_ROOM;
    return Guarded([&] { converter->Converter.Finish(BufferSink{buffer, written}); });
}

} // extern "C"
