#pragma once

#include "platform/paint/color.h"
#include "tamsi/base/text/text_view.h"

#include <optional>

namespace quorbin::tamsi {

struct HighlightTheme;
struct Theme;

/// What a rich text changes of the look that the theme gives it.
struct TextViewStyle {
    static constexpr float default_text_size = 14;

    Style code_block;
    Style table;
    Style table_head;
    Style table_cell;
    HighlightStyle inline_code;
    /// For its code blocks; the theme's if null.
    std::shared_ptr<const HighlightTheme> highlight_theme;
    /// The size of a heading, from its level and `text_size`.
    std::function<float(int level, float text_size)> heading_font_size;
    /// Below each block, in rems.
    float block_gap = 0.75f;
    /// What the sizes of headings are based on.
    float text_size = default_text_size;
    bool dark = false;
    /// Of the text around it, such as a coloured box's, for its own text to take on; the theme's if unset.
    std::optional<Hsla> text_color;

    base::text::TextView applied_to(base::text::TextView view) const;
};

base::text::TextViewStyle base_text_view_style(const Theme& theme);

/// Makes every rich text follow `theme`.
void install_text_view_defaults(const Theme& theme);

/// For `TextView::motion`: text that is appended fades in word by word.
base::text::TextViewMotion stream_fade();

}  // namespace quorbin::tamsi
