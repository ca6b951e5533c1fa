/*
 * Builds the look of rich text from a theme and lays per-text changes over it.
 * base_text_view_style turns theme colours and radius into a complete style;
 * install_text_view_defaults installs that as the shared default, while applied_to builds it
 * afresh from the current theme and refines it for one view. The finished style is a snapshot, so
 * a theme change shows only after these functions run again.
 */
#include "tamsi/component/text/text_view.h"

#include "tamsi/component/text/code_blocks.h"
#include "tamsi/component/theme/highlight_theme.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::tamsi {

namespace {

// Levels outside 1 to 4 get the plain text size. With a text size of 14, level 1 gives 28, level 3
// gives 17.5 and level 5 gives 14.
float usual_heading_size(int level, float text_size) {
    constexpr float scales[] = {2, 1.5f, 1.25f, 1.125f};
    return text_size * (level >= 1 && level <= 4 ? scales[level - 1] : 1);
}

}  // namespace

base::text::TextViewStyle base_text_view_style(const Theme& theme) {
    const ThemeColor& colors = theme.colors;
    base::text::TextViewStyle style = *base::text::TextViewStyle::standard();
    style.code_block.rounded(theme.radius);
    style.table.rounded(theme.radius);
    style.table_head.bg(colors.table_head_background).text_color(colors.table_head_foreground);
    style.inline_code_highlight = {.background_color = colors.accent_background};
    style.text_color = colors.foreground;
    style.muted_color = colors.muted_foreground;
    style.link_color = colors.link;
    style.link_hover_color = colors.link_hover;
    style.selection_color = colors.selection_background;
    style.muted_background = colors.muted_background;
    style.border_color = colors.border;
    style.table_row_hover = colors.table_hover_background;
    style.dark = theme.is_dark();
    return style;
}

void install_text_view_defaults(const Theme& theme) {
    base::text::TextViewDefaults{
        .style = std::make_shared<const base::text::TextViewStyle>(base_text_view_style(theme)),
        .code_block_highlighter = code_block_highlighter(theme.highlight_theme),
        .follow_text_color = true,
    }
        .install();
}

// The order matters: the theme's style comes first, so that the fields set here can refine or
// replace it.
base::text::TextView TextViewStyle::applied_to(base::text::TextView view) const {
    if (highlight_theme)
        view.shared_code_block_highlighter(code_block_highlighter(highlight_theme));
    auto style = base_text_view_style(theme());
    style.code_block.refine(code_block);
    style.table.refine(table);
    style.table_head.refine(table_head);
    style.table_cell.refine(table_cell);
    style.inline_code_highlight = style.inline_code_highlight.highlight(inline_code);
    style.block_gap = block_gap;
    // A theme that is dark stays dark: this flag can only add darkness, not take it away.
    style.dark |= dark;
    if (text_color)
        style = style.on_text_color(*text_color);
    // Headings keep the base style's own sizes unless a size function or another text size is
    // given.
    if (heading_font_size || text_size != default_text_size) {
        style = std::move(style).with_heading([&](int level) -> Style {
            return Style().text_size(heading_font_size ? heading_font_size(level, text_size)
                                                       : usual_heading_size(level, text_size));
        });
    }
    return std::move(view).view_style(std::make_shared<const base::text::TextViewStyle>(std::move(style)));
}

base::text::TextViewMotion stream_fade() {
    return {std::chrono::milliseconds(280), std::chrono::milliseconds(10), base::Easing::EaseOut};
}

}  // namespace quorbin::tamsi
