// The C interface: a thin layer over at2ansi::Converter that turns its
// exceptions into error codes, so that none ever reaches a C caller.
#include <at2ansi/at2ansi.h>
#include <at2ansi/at2ansi.hpp>

#include "../conversion/code_recogniser.hpp"
#include "../conversion/text_frame.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

struct at2ansi_converter {
    at2ansi::Options Choices;
    at2ansi::Converter Converter{Choices};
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

constexpr unsigned KnownFlags = AT2ANSI_UTF8 | AT2ANSI_VGA;

// The most that any code writes in this form: a code has four characters
// or more, and what passes through takes up to three bytes a character.
constexpr std::size_t MostBytesPerFourCharacters(const at2ansi::Options& options)
{
    std::size_t most = 4 * (options.Utf8 ? 3 : 1);
    const char digits[] = "0123456789ABCDEF";
    for (char background : std::string_view(digits, 16))
        for (char foreground : std::string_view(digits, 16))
            for (char third : {at2ansi::AtSign, 'L'}) {
                const char chars[at2ansi::LongestCode] = {at2ansi::AtSign, background, foreground, third, 'S'};
                at2ansi::SequenceText text;
                at2ansi::Recognised code = at2ansi::RecogniseCode(chars);
                if (code.Kind == at2ansi::CodeKind::Colour || code.Kind == at2ansi::CodeKind::ClearScreen)
                    at2ansi::AppendSequence(code, options, text);
                most = std::max(most, text.Length);
            }
    return most;
}

// What the form writes around a text: a start, and a reset at its end.
constexpr std::size_t FramingBytes(const at2ansi::Options& options)
{
    at2ansi::SequenceText text;
    at2ansi::AppendTextStart(options, text);
    at2ansi::AppendTextEnd(options, true, text);
    return text.Length;
}
static_assert(MostBytesPerFourCharacters({}) == 14 && FramingBytes({}) == 0);

constexpr std::size_t MostHeldBack = at2ansi::LongestCode - 1;

constexpr at2ansi::Options OptionsOf(unsigned flags)
{
    return {.Utf8 = (flags & AT2ANSI_UTF8) != 0, .Vga = (flags & AT2ANSI_VGA) != 0};
}

// The two figures at2ansi_bound works with, for each set of flags, found
// when the library is built rather than at every call.
struct Bounds {
    std::size_t PerFourCharacters;
    std::size_t Framing;
};

constexpr auto BoundsByFlags = [] {
    std::array<Bounds, KnownFlags + 1> bounds{};
    for (unsigned flags = 0; flags <= KnownFlags; ++flags)
        bounds[flags] = {MostBytesPerFourCharacters(OptionsOf(flags)), FramingBytes(OptionsOf(flags))};
    return bounds;
}();

// The two records share their layout, so that each is the other's bytes.
static_assert(sizeof(at2ansi_sauce) == sizeof(at2ansi::Sauce) &&
              offsetof(at2ansi_sauce, file_size) == offsetof(at2ansi::Sauce, FileSize) &&
              offsetof(at2ansi_sauce, tinfo1) == offsetof(at2ansi::Sauce, TInfo1) &&
              offsetof(at2ansi_sauce, font) == offsetof(at2ansi::Sauce, Font) &&
              offsetof(at2ansi_sauce, comments) == offsetof(at2ansi::Sauce, Comments));

// A record that this version's layout covers: the only one so far.
bool Known(const at2ansi_sauce* sauce)
{
    return sauce->struct_size == sizeof(at2ansi_sauce);
}

void ToC(const at2ansi::Sauce& record, at2ansi_sauce& sauce)
{
    sauce = std::bit_cast<at2ansi_sauce>(record);
}

at2ansi::Sauce FromC(const at2ansi_sauce& sauce)
{
    return std::bit_cast<at2ansi::Sauce>(sauce);
}

unsigned FlagsOf(const at2ansi::Options& options)
{
    return (options.Utf8 ? AT2ANSI_UTF8 : 0) | (options.Vga ? AT2ANSI_VGA : 0);
}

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
    case AT2ANSI_NO_SAUCE:
        return "no SAUCE record";
    case AT2ANSI_BAD_STRUCT:
        return "a struct of unknown size";
    default:
        return "unknown error";
    }
}

at2ansi_converter* at2ansi_new(unsigned flags)
{
    if ((flags & ~KnownFlags) != 0)
        return nullptr;
    return new (std::nothrow) at2ansi_converter{OptionsOf(flags)};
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

size_t at2ansi_bound(const at2ansi_converter* converter, size_t size)
{
    const Bounds& bounds = BoundsByFlags[FlagsOf(converter->Choices)];
    std::size_t perFour = bounds.PerFourCharacters;
    // Finishing converts the characters held back, at most one code, and
    // ends the text; the start may come with either.
    std::size_t finishing = perFour + bounds.Framing;
    if (size == 0)
        return finishing;
    // The held-back characters may make a code with the first new ones.
    std::size_t characters = size + MostHeldBack;
    std::size_t fours = characters / 4 + (characters % 4 != 0);
    if (characters < size || fours > (SIZE_MAX - finishing) / perFour)
        return SIZE_MAX;
    return fours * perFour + finishing;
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

void at2ansi_sauce_init(at2ansi_sauce* sauce)
{
    ToC(at2ansi::Sauce{}, *sauce);
}

int at2ansi_sauce_read(const char* data, size_t size, at2ansi_sauce* sauce)
{
    if (!Known(sauce))
        return AT2ANSI_BAD_STRUCT;
    at2ansi::Sauce record;
    if (!at2ansi::ReadSauce({data, size}, record))
        return AT2ANSI_NO_SAUCE;
    ToC(record, *sauce);
    return AT2ANSI_OK;
}

size_t at2ansi_sauce_size(const at2ansi_sauce* sauce)
{
    return Known(sauce) ? at2ansi::SauceSize(FromC(*sauce)) : 0;
}

int at2ansi_sauce_write(const at2ansi_sauce* sauce, char* buffer, size_t capacity, size_t* written)
{
    *written = 0;
    if (!Known(sauce))
        return AT2ANSI_BAD_STRUCT;
    at2ansi::Sauce record = FromC(*sauce);
    if (capacity < at2ansi::SauceSize(record))
        return AT2ANSI_NO_ROOM;
    return Guarded([&] {
        std::string bytes;
        at2ansi::WriteSauce(record, bytes);
        *written = bytes.copy(buffer, bytes.size());
    });
}

} // extern "C"
