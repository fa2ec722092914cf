// A laid-out screen as the input's SAUCE record describes it, as a viewer
// shows an art file: the options' SauceScreen, the C interface's
// at2ansi_shape_screen.
#pragma once

#include "../screen/html_page.hpp"
#include "../screen/layout.hpp"

#include <at2ansi/at2ansi.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace at2ansi {

// What a record and the fields given in place of its own make of a laid-out
// screen.
struct RecordScreen {
    Options Shaped;      // the record's width where the options give none, and its iCE flag
    std::string Title;   // of a page, in UTF-8: `untitled` where the one found is blank
    PageCredits Credits; // of a page: its author and group, and its font
};

// The screen of `options`, which lay the text out, as `record` (null for
// none) describes it, `title` taking the place of the record's title where
// it is given, and the options' Author and Group of its author and group.
RecordScreen ShapeScreen(const Options& options, const Sauce* record, const char* title, std::string_view untitled);

// The pair of layouts that lays a text out on that screen.
std::unique_ptr<LayoutPair> MakeLayoutPair(const RecordScreen& screen);

} // namespace at2ansi
