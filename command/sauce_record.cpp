#include "sauce_record.hpp"

#include <at2ansi/at2ansi.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace at2ansi {

namespace {

// Whether a record may end the output of these options: the library makes
// no converter that would write one after text that is no DOS file.
bool WritesDosFile(const Options& options)
{
    Options recorded = options;
    recorded.AppendSauce = true;
    try {
        Converter converter(recorded);
    } catch (const std::invalid_argument&) {
        return false;
    }
    return true;
}

using Setter = int (*)(at2ansi_converter*, const char*);

struct Field {
    std::optional<std::string_view> Value;
    const char* Name; // of its option
    std::size_t Room; // in characters of code page 437
    Setter Set;
};

// Gives one field to a converter that writes records, as --sauce would, and
// says in the option's name why it was refused.
bool TakeField(at2ansi_converter* recorder, const Field& field, std::string& complaint)
{
    if (!field.Value)
        return true;
    std::string value(*field.Value);
    int error = field.Set(recorder, value.c_str());
    std::string option = std::string("--") + field.Name;
    if (error == AT2ANSI_NOT_CP437)
        complaint = option + " takes only characters of code page 437, printable ones";
    else if (error == AT2ANSI_TOO_LONG)
        complaint = option + " takes at most " + std::to_string(field.Room) + " characters";
    else if (error != AT2ANSI_OK)
        complaint = at2ansi_error_message(error);
    return error == AT2ANSI_OK;
}

} // namespace

bool CheckSauceRequest(const CommandLine& line, std::string& complaint)
{
    const SauceRequest& request = line.Record;
    if (line.Options.Html && line.Options.Svg) {
        complaint = "--html and --svg do not go together: the screen is written as a page or as an image";
        return false;
    }
    if (request.Write && !request.Show && !WritesDosFile(line.Options)) {
        complaint = "--sauce makes a DOS file, which the output of -u, --vga, --html or --svg is not";
        return false;
    }
    std::unique_ptr<at2ansi_converter, void (*)(at2ansi_converter*)> recorder(at2ansi_new(AT2ANSI_SAUCE),
                                                                             at2ansi_free);
    if (!recorder) {
        complaint = at2ansi_error_message(AT2ANSI_NO_MEMORY);
        return false;
    }
    const Field fields[] = {
        {request.Title, "title", sizeof Sauce::Title - 1, at2ansi_set_title},
        {request.Author, "author", sizeof Sauce::Author - 1, at2ansi_set_author},
        {request.Group, "group", sizeof Sauce::Group - 1, at2ansi_set_group},
    };
    for (const Field& field : fields)
        if (!TakeField(recorder.get(), field, complaint))
            return false;
    return true;
}

} // namespace at2ansi
