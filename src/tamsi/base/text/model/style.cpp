/*
 * Builds the style of rich text from theme colours and adapts it to text of another colour.
 * `on_text_color` compares the two text colours by `oklab_lightness` and, when they lie far apart,
 * remakes the other colours of a copy from the new one. `readable_on` goes the other way, from a
 * background to black or white.
 */
#include "tamsi/base/text/model/style.h"

#include "platform/paint/contrast.h"
#include "tamsi/base/theme_tokens.h"

#include <algorithm>
#include <cmath>

namespace quorbin::tamsi::base::text {

namespace {

// Undoes the sRGB encoding, as the weights in `oklab_lightness` hold for linear light. Alpha is
// dropped.
std::array<float, 3> linear_channels(Hsla color) {
    const auto linear = [](float v) {
        return v <= 0.04045F ? v / 12.92F : std::pow((v + 0.055F) / 1.055F, 2.4F);
    };
    const Rgba encoded = color.to_rgba();
    return {linear(encoded.r), linear(encoded.g), linear(encoded.b)};
}

}  // namespace

TextViewStyle TextViewStyle::from_colors(const ColorTokens& colors, bool dark) {
    return {
        .inline_code_highlight = {.background_color = colors.accent},
        .text_color = colors.foreground,
        .muted_color = colors.muted_foreground,
        .link_color = colors.primary,
        .selection_color = colors.selection,
        .muted_background = colors.accent,
        .border_color = colors.border,
        .dark = dark,
    };
}

const SharedStyle& TextViewStyle::standard() {
    // Built at the first call and kept, so the returned reference stays valid and callers share
    // one object.
    static const SharedStyle style = std::make_shared<TextViewStyle>(from_colors({}, false));
    return style;
}

const Style& TextViewStyle::heading(int level) const {
    return headings[std::clamp(level, 1, 6) - 1];
}

TextViewStyle TextViewStyle::with_heading(const std::function<Style(int)>& style_for) && {
    for (int level = 1; level <= 6; ++level)
        headings[level - 1] = style_for(level);
    return std::move(*this);
}

bool TextViewStyle::contrasts_with(Hsla color) const {
    // White scores about 1 and black 0, so they contrast; a grey of 0.5 in each channel scores
    // about 0.598 and just fails to contrast with black.
    return std::abs(oklab_lightness(color) - oklab_lightness(text_color)) > 0.6F;
}

TextViewStyle TextViewStyle::on_text_color(Hsla color) const {
    TextViewStyle style = *this;
    style.text_color = color;
    // Asked of this object, whose `text_color` is still the old one; `style` already holds `color`
    // and would find no difference.
    if (!contrasts_with(color))
        return style;
    style.muted_color = color.alpha(0.7F);
    style.link_color = color;
    style.link_hover_color.reset();
    style.selection_color = color.alpha(0.25F);
    style.muted_background = color.alpha(0.12F);
    style.border_color = color.alpha(0.2F);
    style.inline_code_highlight.background_color = style.muted_background;
    style.table_head.bg(style.muted_background).text_color(color);
    // Set, not reset: an unset background would bring back the theme's surface colour.
    style.table_background = Hsla();
    if (table_row_hover)
        style.table_row_hover = color.alpha(0.08F);
    style.dark = !dark;
    return style;
}

float oklab_lightness(Hsla color) {
    const auto [r, g, b] = linear_channels(color);
    const float l = std::cbrt(0.41222146F * r + 0.53633255F * g + 0.051445995F * b);
    const float m = std::cbrt(0.2119035F * r + 0.6806995F * g + 0.10739696F * b);
    const float s = std::cbrt(0.08830246F * r + 0.28171885F * g + 0.6299787F * b);
    return 0.21045426F * l + 0.7936178F * m - 0.004072047F * s;
}

Hsla readable_on(Hsla background) {
    return contrast_ratio(background, colors::black) > contrast_ratio(background, colors::white)
               ? colors::black
               : colors::white;
}

}  // namespace quorbin::tamsi::base::text
