// Reads a SAUCE record from arbitrary bytes, the ends of files with damaged
// records among them: reading never fails, its JSON is valid UTF-8, and a
// record that is written and read again comes back as it was.
#include "lib/sauce/sauce.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool IsUtf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : 0;
        if (length == 0 || at + length > text.size())
            return false;
        for (std::size_t i = 1; i < length; ++i)
            if (static_cast<unsigned char>(text[at + i]) >> 6 != 2)
                return false;
        at += length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Most inputs would hold no record; one laid at the end makes the fields the fuzzer's.
    std::string withId(bytes);
    if (withId.size() >= at2ansi::SauceRecordSize)
        withId.replace(withId.size() - at2ansi::SauceRecordSize, 5, "SAUCE");
    for (std::string_view end : {bytes, std::string_view(withId)}) {
        at2ansi::Sauce record;
        if (!at2ansi::ReadSauce(end, record))
            continue;
        std::string json = at2ansi::SauceJson(&record);
        if (!IsUtf8(json))
            std::abort();
        std::string written;
        at2ansi::WriteSauce(record, written);
        at2ansi::Sauce again;
        if (written.size() != at2ansi::SauceSize(record) || !at2ansi::ReadSauce(written, again))
            std::abort();
        // The version is written as this writer's, and the count as the lines held.
        std::string found = at2ansi::SauceJson(&again);
        record.Version[0] = again.Version[0];
        record.Version[1] = again.Version[1];
        record.CommentCount = record.CommentLines;
        if (at2ansi::SauceJson(&record) != found)
            std::abort();
    }
    return 0;
}
