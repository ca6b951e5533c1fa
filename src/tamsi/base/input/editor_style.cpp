/*
 * Fills the unset theme colours in a copy of a style and gives it a highlight resolver if it has
 * none, leaving the original as it was.
 */
#include "tamsi/base/input/editor_style.h"

#include "tamsi/base/input/language/highlighter.h"
#include "tamsi/base/theme_tokens.h"

namespace quorbin::tamsi::base::input {

InputEditorStyle InputEditorStyle::resolved(const ColorTokens& defaults) const {
    static const auto no_highlight_styles = std::make_shared<const HighlightStyleResolver>();
    auto fill = [](Hsla& color, Hsla fallback) {
        if (color.is_transparent())
            color = fallback;
    };

    auto style = *this;
    fill(style.foreground, defaults.foreground);
    fill(style.muted_foreground, defaults.muted_foreground);
    fill(style.background, defaults.background);
    fill(style.border, defaults.border);
    fill(style.selection, defaults.selection);
    // Needs the foreground filled first: a style with neither colour set gets the theme's
    // foreground as its caret.
    fill(style.caret, style.foreground);
    if (!style.highlight_styles)
        style.highlight_styles = no_highlight_styles;
    return style;
}

}  // namespace quorbin::tamsi::base::input
