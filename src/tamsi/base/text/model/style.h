#pragma once

#include "platform/layout/style.h"

#include <array>
#include <functional>
#include <memory>

namespace quorbin::tamsi::base {
struct ColorTokens;
}

namespace quorbin::tamsi::base::text {

/// The look of rich text. Each `Style` is laid over the built-in look of its kind of box.
struct TextViewStyle {
    /// For the levels 1 to 6.
    std::array<Style, 6> headings;
    Style code_block;
    Style table;
    Style table_head;
    Style table_cell;
    Style inline_code;
    Style list_item;
    Style blockquote;
    HighlightStyle inline_code_highlight;

    Hsla text_color;
    Hsla muted_color;
    Hsla link_color;
    std::optional<Hsla> link_hover_color;
    Hsla selection_color;
    Hsla muted_background;
    Hsla border_color;
    /// The theme's surface colour if unset.
    std::optional<Hsla> table_background;
    std::optional<Hsla> table_row_hover;

    /// Below each block, in rems.
    float block_gap = 0.75F;
    bool dark = false;

    static TextViewStyle from_colors(const ColorTokens& colors, bool dark);
    /// In the built-in light colours.
    static const std::shared_ptr<const TextViewStyle>& standard();

    const Style& heading(int level) const;
    TextViewStyle with_heading(const std::function<Style(int level)>& style_for) &&;

    /// Whether text of `color` must be on a surface of the opposite lightness to ours.
    bool contrasts_with(Hsla color) const;
    /// This style for text of `color`. On a contrasting surface, every other colour is made from it too.
    TextViewStyle on_text_color(Hsla color) const;

    bool operator==(const TextViewStyle&) const = default;
};

using SharedStyle = std::shared_ptr<const TextViewStyle>;

/// How light a colour looks, from 0 to 1, whatever its alpha.
float oklab_lightness(Hsla color);
/// Black or white, whichever reads better on the opaque `background`.
Hsla readable_on(Hsla background);

}  // namespace quorbin::tamsi::base::text
