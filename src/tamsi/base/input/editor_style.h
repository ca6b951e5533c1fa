#pragma once

#include "platform/paint/color.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorbin {
class Element;
}

namespace quorbin::tamsi::base {
struct ColorTokens;
}

namespace quorbin::tamsi::base::input {

class HighlightStyleResolver;

struct DiagnosticColors {
    Hsla error;
    Hsla warning;
    Hsla info;
    Hsla hint;
};

/// The colours of an input's text element. One that is fully transparent is unset.
struct InputEditorStyle {
    /// Of the current line number, the active indent guide and range decorations.
    Hsla foreground;
    /// Of the placeholder and the other line numbers.
    Hsla muted_foreground;
    Hsla background;
    /// Of indent guides.
    Hsla border;
    Hsla selection;
    Hsla caret;
    DiagnosticColors diagnostics;

    std::optional<Hsla> active_line_background;
    std::optional<Hsla> gutter_background;
    std::optional<Hsla> whitespace;

    /// Null in a style that highlights nothing, but never in a resolved one.
    std::shared_ptr<const HighlightStyleResolver> highlight_styles;
    /// Draws the marker of a block that can be folded, in place of the chevron.
    std::function<Element(size_t line, bool folded)> fold_icon_renderer;

    /// This style with its unset colours taken from the theme. An unset caret follows the foreground.
    InputEditorStyle resolved(const ColorTokens& defaults) const;
};

}  // namespace quorbin::tamsi::base::input
