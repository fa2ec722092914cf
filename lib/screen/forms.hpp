// The output forms of a laid-out screen, one row each. A new form is a file
// of its own in this folder and a row here.
#pragma once

#include "at_sign_rows.hpp"
#include "form.hpp"
#include "html_page.hpp"
#include "svg_image.hpp"
#include "terminal_rows.hpp"

#include <cstddef>
#include <cstdint>

namespace at2ansi {

// Each value is the index of its row in Forms, so the two lists must keep the same order:
// AtSignText is 3 and picks the fourth row. A name put in the middle without its row there would
// shift the later names onto the wrong forms.
enum class FormName : std::uint8_t { TerminalRows, HtmlPage, SvgImage, AtSignText, CountedRows };

// Every row names all seven functions, with ones that do nothing where a form has no such step, so
// the layout calls through them without testing for null.
inline constexpr Form Forms[] = {
    {.RowRoom = TerminalRowRoom,
     .StartRoom = NoFrameRoom,
     .EndRoom = NoFrameRoom,
     .Prepare = PrepareNothing,
     .WriteStart = WriteNoStart,
     .WriteRow = WriteTerminalRow,
     .WriteEnd = WriteNoEnd},
    {.RowRoom = HtmlRowRoom,
     .StartRoom = PageStartRoom,
     .EndRoom = PageEndRoom,
     .Prepare = PreparePage,
     .WriteStart = WritePageStart,
     .WriteRow = WritePageRow,
     .WriteEnd = WritePageEnd},
    {.RowRoom = SvgRowRoom,
     .StartRoom = SvgStartRoom,
     .EndRoom = SvgEndRoom,
     .Prepare = PrepareSvg,
     .WriteStart = WriteSvgStart,
     .WriteRow = WriteSvgRow,
     .WriteEnd = WriteSvgEnd,
     .StartNamesRows = true},
    {.RowRoom = AtSignRowRoom,
     .StartRoom = NoFrameRoom,
     .EndRoom = AtSignTextEndRoom,
     .Prepare = PrepareAtSignText,
     .WriteStart = WriteNoStart,
     .WriteRow = WriteAtSignTextRow,
     .WriteEnd = WriteAtSignTextEnd},
    {.RowRoom = NoRowRoom,
     .StartRoom = NoFrameRoom,
     .EndRoom = NoFrameRoom,
     .Prepare = PrepareNothing,
     .WriteStart = WriteNoStart,
     .WriteRow = WriteNoRow,
     .WriteEnd = WriteNoEnd},
};

// The name must be one of the enumerators, as the index is not checked.
constexpr const Form& FormOf(FormName name)
{
    return Forms[static_cast<std::size_t>(name)];
}

} // namespace at2ansi
