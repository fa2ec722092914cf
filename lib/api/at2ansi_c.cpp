// The C front end: a thin layer over the pipeline that turns exceptions
// into error codes, so that none ever reaches a C caller.
#include <at2ansi/at2ansi.h>
#include <at2ansi/at2ansi.hpp>

#include "../pipeline/pipeline.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

struct at2ansi_converter {
    explicit at2ansi_converter(const at2ansi::Options& options)
        : Options(options), Layouts(at2ansi::MakeLayoutPair(options))
    {
        at2ansi::UseLayouts(Progress, Layouts.get());
    }

    at2ansi::Options Options;
    std::unique_ptr<at2ansi::LayoutPair> Layouts; // where the options lay the text out
    at2ansi::Progress Progress;
};

namespace {

// Thrown through the converter when a C sink asks to stop; the converter
// then rolls back as it does for any sink that throws.
struct SinkStopped {};

struct CSink {
    at2ansi_sink Sink;
    void* Context;

    void operator()(const char* data, std::size_t size) const
    {
        if (Sink(Context, data, size) != 0)
            throw SinkStopped{};
    }
};

// Writes into a buffer that at2ansi_bound has shown to be large enough.
struct BufferSink {
    char* Buffer;
    std::size_t* Written;

    void operator()(const char* data, std::size_t size) const
    {
        std::memcpy(Buffer + *Written, data, size);
        *Written += size;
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

// A NULL pointer stands for no bytes only where there are none.
bool MissingBytes(const char* bytes, std::size_t size)
{
    return bytes == nullptr && size > 0;
}

constexpr unsigned KnownFlags = AT2ANSI_UTF8 | AT2ANSI_VGA | AT2ANSI_HTML | AT2ANSI_ICE;

constexpr at2ansi::Options OptionsOf(unsigned flags, unsigned width = 0)
{
    at2ansi::Options options;
    options.Utf8 = (flags & AT2ANSI_UTF8) != 0;
    options.Vga = (flags & AT2ANSI_VGA) != 0;
    options.Html = (flags & AT2ANSI_HTML) != 0;
    options.Ice = (flags & AT2ANSI_ICE) != 0;
    options.Width = width;
    return options;
}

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

// The most a laid-out piece of `size` bytes can turn into. Each byte writes
// at most one cell, or starts a row; a clear after a cursor move writes up
// to a window of rows for two bytes and a half. Every row takes its cells
// and the end of a row, and every cell written may open and close a run of
// colours; rows and cells written before the call may go out with it too,
// and so may the `held` blank rows that scrolled away before it.
std::size_t LayoutBound(const at2ansi::Options& options, std::size_t size, std::uint64_t held)
{
    const at2ansi::LayoutChoices choices = at2ansi::ChoicesOf(options);
    const std::size_t width = static_cast<std::size_t>(choices.Width);
    const std::size_t window = at2ansi::WindowRows * width;
    const std::size_t perCell = at2ansi::TerminalRowRoom(1);
    const std::size_t pageFrame = 4096;
    if (size > SIZE_MAX / 8 / (width + perCell) - window || held > SIZE_MAX / 8 / (width + perCell))
        return SIZE_MAX;
    std::size_t rows = 3 * size + at2ansi::WindowRows + static_cast<std::size_t>(held);
    return rows * (width + perCell) + (size + window) * perCell + pageFrame;
}

// The most that any four characters of the text can turn into: a code has
// four characters or more, and what passes through takes up to three bytes
// a character under -u.
constexpr std::size_t MostBytesPerFourCharacters(const at2ansi::Options& options)
{
    return std::max<std::size_t>(4 * (options.Utf8 ? 3 : 1), at2ansi::LongestSequence(options));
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
    case AT2ANSI_NULL_ARGUMENT:
        return "a required argument is NULL";
    case AT2ANSI_BAD_ARGUMENT:
        return "a flag or a width that this version does not know";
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
    at2ansi_converter* converter = nullptr;
    at2ansi_open(flags, 0, &converter);
    return converter;
}

int at2ansi_open(unsigned flags, unsigned width, at2ansi_converter** converter)
{
    if (!converter)
        return AT2ANSI_NULL_ARGUMENT;
    *converter = nullptr;
    if ((flags & ~KnownFlags) != 0 || width > at2ansi::WidestScreen)
        return AT2ANSI_BAD_ARGUMENT;
    return Guarded([&] { *converter = new at2ansi_converter(OptionsOf(flags, width)); });
}

int at2ansi_set_title(at2ansi_converter* converter, const char* title)
{
    if (!converter || !title)
        return AT2ANSI_NULL_ARGUMENT;
    if (!converter->Layouts)
        return AT2ANSI_OK;
    return Guarded([&] { at2ansi::TitleLayouts(*converter->Layouts, title); });
}

void at2ansi_free(at2ansi_converter* converter)
{
    delete converter;
}

int at2ansi_convert(at2ansi_converter* converter, const char* piece, size_t size, at2ansi_sink sink,
                    void* context)
{
    if (!converter || !sink || MissingBytes(piece, size))
        return AT2ANSI_NULL_ARGUMENT;
    CSink to{sink, context};
    return Guarded([&] { at2ansi::ConvertPiece(converter->Progress, converter->Options, {piece, size}, at2ansi::SinkOf(to)); });
}

int at2ansi_finish(at2ansi_converter* converter, at2ansi_sink sink, void* context)
{
    if (!converter || !sink)
        return AT2ANSI_NULL_ARGUMENT;
    CSink to{sink, context};
    return Guarded([&] { at2ansi::FinishPieces(converter->Progress, converter->Options, at2ansi::SinkOf(to)); });
}

size_t at2ansi_bound(const at2ansi_converter* converter, size_t size)
{
    if (!converter)
        return 0;
    if (at2ansi::LaysOut(converter->Options))
        return LayoutBound(converter->Options, size, converter->Progress.Text.Screen->Shown.BlankRowsAbove);
    std::size_t perFour = MostBytesPerFourCharacters(converter->Options);
    // Finishing converts the characters held back, at most one code, and
    // ends the text; the start may come with either.
    std::size_t finishing = perFour + at2ansi::FramingLength(converter->Options);
    if (size == 0)
        return finishing;
    // The held-back characters may make a code with the first new ones.
    std::size_t characters = size + at2ansi::MostHeldBack;
    std::size_t fours = characters / 4 + (characters % 4 != 0);
    if (characters < size || fours > (SIZE_MAX - finishing) / perFour)
        return SIZE_MAX;
    return fours * perFour + finishing;
}

int at2ansi_convert_into(at2ansi_converter* converter, const char* piece, size_t size, char* buffer,
                         size_t capacity, size_t* written)
{
    if (!written)
        return AT2ANSI_NULL_ARGUMENT;
    *written = 0;
    if (!converter || MissingBytes(piece, size) || MissingBytes(buffer, capacity))
        return AT2ANSI_NULL_ARGUMENT;
    if (capacity < at2ansi_bound(converter, size))
        return AT2ANSI_NO_ROOM;
    BufferSink to{buffer, written};
    return Guarded([&] { at2ansi::ConvertPiece(converter->Progress, converter->Options, {piece, size}, at2ansi::SinkOf(to)); });
}

int at2ansi_finish_into(at2ansi_converter* converter, char* buffer, size_t capacity, size_t* written)
{
    if (!written)
        return AT2ANSI_NULL_ARGUMENT;
    *written = 0;
    if (!converter || MissingBytes(buffer, capacity))
        return AT2ANSI_NULL_ARGUMENT;
    if (capacity < at2ansi_bound(converter, 0))
        return AT2ANSI_NO_ROOM;
    BufferSink to{buffer, written};
    return Guarded([&] { at2ansi::FinishPieces(converter->Progress, converter->Options, at2ansi::SinkOf(to)); });
}

void at2ansi_sauce_init(at2ansi_sauce* sauce)
{
    if (sauce)
        ToC(at2ansi::Sauce{}, *sauce);
}

int at2ansi_sauce_read(const char* data, size_t size, at2ansi_sauce* sauce)
{
    if (!sauce || MissingBytes(data, size))
        return AT2ANSI_NULL_ARGUMENT;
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
    return sauce && Known(sauce) ? at2ansi::SauceSize(FromC(*sauce)) : 0;
}

int at2ansi_sauce_write(const at2ansi_sauce* sauce, char* buffer, size_t capacity, size_t* written)
{
    if (!written)
        return AT2ANSI_NULL_ARGUMENT;
    *written = 0;
    if (!sauce || MissingBytes(buffer, capacity))
        return AT2ANSI_NULL_ARGUMENT;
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
