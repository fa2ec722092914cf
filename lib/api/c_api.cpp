// The C front end: a thin layer over the pipeline that turns exceptions
// into error codes, so that none ever reaches a C caller.
#include <at2ansi/at2ansi.h>
#include <at2ansi/at2ansi.hpp>

#include "../pipeline/pipeline.hpp"
#include "../sauce/record_ending.hpp"
#include "../sauce/record_screen.hpp"
#include "buffer_sink.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

struct at2ansi_converter {
    at2ansi_converter(const at2ansi::Options& options, std::unique_ptr<at2ansi::RecordEnding> ending)
        : Options(options), Ending(std::move(ending)), Layouts(at2ansi::MakeLayoutPair(options))
    {
        at2ansi::UseLayouts(Progress, Layouts.get());
    }

    at2ansi::Options Options;
    std::unique_ptr<at2ansi::RecordEnding> Ending; // where the flags end the text with a record
    std::unique_ptr<at2ansi::LayoutPair> Layouts;  // where the options lay the text out
    at2ansi::Progress Progress;
    std::optional<std::string> Title; // given for the pages, which a record may shape
    bool Begun = false;               // a piece of the text has been converted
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

// Runs `work`, which may return an error code of its own.
template <typename Work>
int Guarded(Work work) noexcept
{
    try {
        if constexpr (std::is_same_v<decltype(work()), int>) {
            return work();
        } else {
            work();
            return AT2ANSI_OK;
        }
    } catch (const SinkStopped&) {
        return AT2ANSI_SINK_STOPPED;
    } catch (const at2ansi::NoRoom&) {
        return AT2ANSI_NO_ROOM;
    } catch (const std::bad_alloc&) {
        return AT2ANSI_NO_MEMORY;
    }
}

// Converts into the caller's buffer. Should it fall short after all, or
// anything else fail, the converter is left as it was, and what was written
// does not count.
template <typename Work>
int IntoBuffer(char* buffer, std::size_t capacity, std::size_t* written, Work work) noexcept
{
    at2ansi::BufferSink to{buffer, capacity, written};
    int error = Guarded([&] { work(at2ansi::SinkOf(to)); });
    if (error != AT2ANSI_OK)
        *written = 0;
    return error;
}

// A NULL pointer stands for no bytes only where there are none.
bool MissingBytes(const char* bytes, std::size_t size)
{
    return bytes == nullptr && size > 0;
}

constexpr unsigned KnownFlags =
    AT2ANSI_UTF8 | AT2ANSI_VGA | AT2ANSI_HTML | AT2ANSI_ICE | AT2ANSI_SAUCE | AT2ANSI_REVERSE | AT2ANSI_SVG |
    AT2ANSI_ROWS_ONLY;

constexpr at2ansi::Options OptionsOf(unsigned flags, unsigned width = 0)
{
    at2ansi::Options options;
    options.Utf8 = (flags & AT2ANSI_UTF8) != 0;
    options.Vga = (flags & AT2ANSI_VGA) != 0;
    options.Html = (flags & AT2ANSI_HTML) != 0;
    options.Ice = (flags & AT2ANSI_ICE) != 0;
    options.AppendSauce = (flags & AT2ANSI_SAUCE) != 0;
    options.Svg = (flags & AT2ANSI_SVG) != 0;
    options.Width = width;
    options.Reverse = (flags & AT2ANSI_REVERSE) != 0;
    options.RowsOnly = (flags & AT2ANSI_ROWS_ONLY) != 0;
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

// The JSON of a record of a known layout, or of none for null.
std::string JsonOf(const at2ansi_sauce* sauce)
{
    if (!sauce)
        return at2ansi::SauceJson(nullptr);
    const at2ansi::Sauce record = FromC(*sauce);
    return at2ansi::SauceJson(&record);
}

// Adds and multiplies sizes, SIZE_MAX standing for any that a size_t cannot hold.
constexpr std::size_t Plus(std::size_t a, std::size_t b)
{
    return a > SIZE_MAX - b ? SIZE_MAX : a + b;
}

constexpr std::size_t Times(std::size_t a, std::size_t b)
{
    return b != 0 && a > SIZE_MAX / b ? SIZE_MAX : a * b;
}

// What the bound counts for a row of `width` cells of which `written` were
// written: every cell written at the most a row of one cell takes, which
// opens and closes a run of colours, the others, blanks, a byte each, and
// the row's end at that most again.
constexpr std::size_t RowBound(const at2ansi::Form& form, std::size_t width, std::size_t written)
{
    std::size_t perCell = form.RowRoom(1);
    return Plus(Plus(width, perCell), Times(written, perCell));
}

// Every form's largest row, its every cell written, lies within the bound.
constexpr bool EveryRowWithinTheBound()
{
    for (const at2ansi::Form& form : at2ansi::Forms)
        for (int width = 1; width <= at2ansi::WidestScreen; ++width)
            if (form.RowRoom(width) > RowBound(form, static_cast<std::size_t>(width), static_cast<std::size_t>(width)))
                return false;
    return true;
}
static_assert(EveryRowWithinTheBound());

// What is still to come of the form's frame: its start, until it has been
// written, and its end, with the rows that the form holds until then.
std::size_t FrameRoom(const at2ansi::Layout& layout)
{
    const at2ansi::Form& form = at2ansi::FormOf(layout.Form);
    std::size_t start = layout.Started ? 0 : form.StartRoom(layout.Frame);
    return Plus(Plus(start, form.EndRoom(layout.Frame)), layout.Memory.HeldLength);
}

// The most that laying out a piece of `size` bytes and then finishing can
// write. Each byte of the piece, and each held back before it, writes at
// most one cell, or starts a row; a clear after a cursor move writes up to
// a window of rows for two bytes and a half. Every row takes its cells and
// its end, and every cell written may open and close a run of colours;
// rows and cells written before the call may go out with it too, and so
// may the blank rows that scrolled away before it, held back until a row
// that holds anything follows them. Finishing writes the held-back
// characters and the window's rows, each at its largest; the frame comes
// around them all.
std::size_t LayoutBound(const at2ansi::Layout& layout, std::size_t size)
{
    const at2ansi::Form& form = at2ansi::FormOf(layout.Form);
    const int width = layout.Frame.Width;
    const std::size_t columns = static_cast<std::size_t>(width);
    std::size_t piece = 0;
    if (size > 0) {
        std::size_t rows = Plus(Times(3, size), at2ansi::WindowRows);
        std::size_t cells = Plus(Plus(size, at2ansi::MostHeldBack), at2ansi::WindowRows * columns);
        piece = Plus(Times(rows, RowBound(form, columns, 0)), Times(cells, form.RowRoom(1)));
    }
    std::size_t finishing = Times(at2ansi::WindowRows + at2ansi::MostHeldBack, form.RowRoom(width));
    std::size_t blankRows = static_cast<std::size_t>(std::min<std::uint64_t>(layout.PcScreen.BlankRowsAbove, SIZE_MAX));
    std::size_t held = Times(blankRows, RowBound(form, columns, 0));
    return Plus(Plus(Plus(piece, finishing), held), FrameRoom(layout));
}

// The most that any four characters of the text can turn into: a code has
// four characters or more, and what passes through takes up to three bytes
// a character under -u.
constexpr std::size_t MostBytesPerFourCharacters(const at2ansi::Options& options)
{
    return std::max<std::size_t>(4 * (options.Utf8 ? 3 : 1), at2ansi::LongestSequence(options));
}

// The most that converting `size` bytes and finishing can write of the text
// itself, before any record.
std::size_t TextBound(const at2ansi_converter* converter, size_t size)
{
    if (converter->Progress.Way == at2ansi::Way::Layout)
        return LayoutBound(*converter->Progress.Screen, size);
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

int ErrorOf(at2ansi::EndingFault fault)
{
    switch (fault) {
    case at2ansi::EndingFault::None:
        return AT2ANSI_OK;
    case at2ansi::EndingFault::TooLong:
        return AT2ANSI_TOO_LONG;
    case at2ansi::EndingFault::NotCp437:
        return AT2ANSI_NOT_CP437;
    case at2ansi::EndingFault::NoDosFile:
    case at2ansi::EndingFault::BadDay:
        break;
    }
    return AT2ANSI_BAD_ARGUMENT;
}

// A piece converted begins the text, whose screen is then shaped.
int Converted(at2ansi_converter* converter, int error)
{
    if (error == AT2ANSI_OK)
        converter->Begun = true;
    return error;
}

// A text that has been finished leaves the converter ready for a new one.
int Finished(at2ansi_converter* converter, int error)
{
    if (error == AT2ANSI_OK)
        converter->Begun = false;
    return error;
}

// Gives a record's text field to a converter that writes records.
int SetRecordText(at2ansi_converter* converter, at2ansi::RecordText text, const char* value)
{
    if (!converter || !value)
        return AT2ANSI_NULL_ARGUMENT;
    if (!converter->Ending)
        return AT2ANSI_OK;
    return Guarded([&] { return ErrorOf(at2ansi::GiveText(*converter->Ending, text, value)); });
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
        return "a flag that this version does not know, flags that do not go together, or a date that is not CCYYMMDD";
    case AT2ANSI_NO_SAUCE:
        return "no SAUCE record";
    case AT2ANSI_BAD_STRUCT:
        return "a struct of unknown size";
    case AT2ANSI_TOO_LONG:
        return "a SAUCE title longer than 35 characters, or an author or group longer than 20";
    case AT2ANSI_NOT_CP437:
        return "a SAUCE text with a character that code page 437 lacks, or a control character";
    case AT2ANSI_BAD_WIDTH:
        return at2ansi::WidthRange;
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
    if ((flags & ~KnownFlags) != 0 || (flags & (AT2ANSI_HTML | AT2ANSI_SVG)) == (AT2ANSI_HTML | AT2ANSI_SVG))
        return AT2ANSI_BAD_ARGUMENT;
    if (width > at2ansi::WidestScreen)
        return AT2ANSI_BAD_WIDTH;
    const at2ansi::Options options = OptionsOf(flags, width);
    if (at2ansi::RowsOnlyRefused(options))
        return AT2ANSI_BAD_ARGUMENT;
    return Guarded([&] {
        std::unique_ptr<at2ansi::RecordEnding> ending;
        at2ansi::RecordText refused;
        int error = ErrorOf(at2ansi::MakeRecordEnding(options, ending, refused));
        if (error == AT2ANSI_OK)
            *converter = new at2ansi_converter(options, std::move(ending));
        return error;
    });
}

int at2ansi_set_title(at2ansi_converter* converter, const char* title)
{
    if (!converter || !title)
        return AT2ANSI_NULL_ARGUMENT;
    if (converter->Ending)
        return SetRecordText(converter, at2ansi::RecordText::Title, title);
    if (!converter->Layouts)
        return AT2ANSI_OK;
    return Guarded([&] {
        at2ansi::TitleLayouts(*converter->Layouts, title);
        converter->Title = title;
    });
}

int at2ansi_shape_screen(at2ansi_converter* converter, const at2ansi_sauce* sauce, const char* untitled)
{
    if (!converter || !sauce)
        return AT2ANSI_NULL_ARGUMENT;
    if (!Known(sauce))
        return AT2ANSI_BAD_STRUCT;
    if (converter->Begun)
        return AT2ANSI_BAD_ARGUMENT;
    if (!converter->Layouts)
        return AT2ANSI_OK;
    return Guarded([&] {
        const at2ansi::Sauce record = FromC(*sauce);
        const char* title = converter->Title ? converter->Title->c_str() : nullptr;
        at2ansi::RecordScreen screen = at2ansi::ShapeScreen(converter->Options, &record, title, untitled ? untitled : "");
        std::unique_ptr<at2ansi::LayoutPair> layouts = at2ansi::MakeLayoutPair(screen);
        converter->Options = screen.Shaped;
        converter->Layouts = std::move(layouts);
        at2ansi::UseLayouts(converter->Progress, converter->Layouts.get());
    });
}

int at2ansi_set_author(at2ansi_converter* converter, const char* author)
{
    return SetRecordText(converter, at2ansi::RecordText::Author, author);
}

int at2ansi_set_group(at2ansi_converter* converter, const char* group)
{
    return SetRecordText(converter, at2ansi::RecordText::Group, group);
}

int at2ansi_set_date(at2ansi_converter* converter, const char* date)
{
    if (!converter || !date)
        return AT2ANSI_NULL_ARGUMENT;
    if (!converter->Ending)
        return AT2ANSI_OK;
    return Guarded([&] { return ErrorOf(at2ansi::GiveDay(*converter->Ending, date)); });
}

int at2ansi_set_sauce(at2ansi_converter* converter, const at2ansi_sauce* sauce)
{
    if (!converter || !sauce)
        return AT2ANSI_NULL_ARGUMENT;
    if (!Known(sauce))
        return AT2ANSI_BAD_STRUCT;
    if (converter->Ending)
        at2ansi::GiveInputRecord(*converter->Ending, FromC(*sauce));
    return AT2ANSI_OK;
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
    return Converted(converter, Guarded([&] { at2ansi::ConvertRecordedPiece(converter->Progress, converter->Options, converter->Ending.get(), {piece, size}, at2ansi::SinkOf(to)); }));
}

int at2ansi_finish(at2ansi_converter* converter, at2ansi_sink sink, void* context)
{
    if (!converter || !sink)
        return AT2ANSI_NULL_ARGUMENT;
    CSink to{sink, context};
    return Finished(converter, Guarded([&] { at2ansi::FinishRecordedText(converter->Progress, converter->Options, converter->Ending.get(), at2ansi::SinkOf(to)); }));
}

int at2ansi_ended(const at2ansi_converter* converter)
{
    return converter && converter->Progress.Ended ? 1 : 0;
}

uint64_t at2ansi_rows_written(const at2ansi_converter* converter)
{
    return converter ? at2ansi::RowsLaidOut(converter->Progress) : 0;
}

int at2ansi_set_image_rows(at2ansi_converter* converter, uint64_t rows)
{
    if (!converter)
        return AT2ANSI_NULL_ARGUMENT;
    if (!converter->Options.Svg || converter->Begun)
        return AT2ANSI_BAD_ARGUMENT;
    converter->Options.ImageRows = rows;
    converter->Layouts->First.Frame.Rows = rows;
    converter->Layouts->Second.Frame.Rows = rows;
    return AT2ANSI_OK;
}

size_t at2ansi_bound(const at2ansi_converter* converter, size_t size)
{
    if (!converter)
        return 0;
    std::size_t text = TextBound(converter, size);
    // Finishing also writes the record, its comments and all.
    std::size_t record = converter->Ending ? at2ansi::MostRecordBytes : 0;
    return text > SIZE_MAX - record ? SIZE_MAX : text + record;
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
    return Converted(converter, IntoBuffer(buffer, capacity, written, [&](at2ansi::OutputSink sink) {
        at2ansi::ConvertRecordedPiece(converter->Progress, converter->Options, converter->Ending.get(), {piece, size}, sink);
    }));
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
    return Finished(converter, IntoBuffer(buffer, capacity, written, [&](at2ansi::OutputSink sink) {
        at2ansi::FinishRecordedText(converter->Progress, converter->Options, converter->Ending.get(), sink);
    }));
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

unsigned at2ansi_sauce_columns(const at2ansi_sauce* sauce)
{
    return sauce && Known(sauce) ? static_cast<unsigned>(at2ansi::SauceColumns(FromC(*sauce))) : 0;
}

int at2ansi_sauce_today(char* day)
{
    if (!day)
        return AT2ANSI_NULL_ARGUMENT;
    return Guarded([&] {
        std::string today = at2ansi::SauceToday();
        day[today.copy(day, sizeof(at2ansi_sauce::date) - 1)] = '\0';
    });
}

size_t at2ansi_sauce_json_size(const at2ansi_sauce* sauce)
{
    std::size_t size = 0;
    if (!sauce || Known(sauce))
        Guarded([&] { size = JsonOf(sauce).size() + 1; });
    return size;
}

int at2ansi_sauce_json(const at2ansi_sauce* sauce, char* buffer, size_t capacity, size_t* written)
{
    if (!written)
        return AT2ANSI_NULL_ARGUMENT;
    *written = 0;
    if (MissingBytes(buffer, capacity))
        return AT2ANSI_NULL_ARGUMENT;
    if (sauce && !Known(sauce))
        return AT2ANSI_BAD_STRUCT;
    return Guarded([&] {
        std::string json = JsonOf(sauce);
        if (capacity <= json.size())
            return AT2ANSI_NO_ROOM;
        *written = json.copy(buffer, json.size());
        buffer[json.size()] = '\0';
        return AT2ANSI_OK;
    });
}

} // extern "C"
