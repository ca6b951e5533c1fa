#pragma once

#include "platform/element/element.h"
#include "platform/layout/style.h"
#include "tamsi/base/input/layout/gutter_layout.h"

namespace quorbin::tamsi {

/// The look of a code editor's line numbers. What is unset follows the editor's text and the theme.
struct GutterStyle {
    std::optional<FontFamily> font_family;
    std::optional<Length> font_size;
    /// Between the numbers and the text.
    Length gap = 6_px;
    std::optional<Hsla> line_number_color;
    std::optional<Hsla> active_line_number_color;

    std::shared_ptr<const base::input::EditorLineNumberRenderer> renderer() const;
};

/// The marker beside a line that can be folded. The editor handles its clicks.
Element fold_icon(std::size_t line, bool folded);

}  // namespace quorbin::tamsi
