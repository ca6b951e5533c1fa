#include "platform/text/text_style.h"

#include <algorithm>
#include <cmath>
#include <concepts>

namespace quorbin {

namespace {

template <typename Field, typename Value>
void take(Field& field, const std::optional<Value>& value) {
    if constexpr (std::same_as<Field, std::optional<Value>>) {
        if (value)
            field = value;
    } else if (value) {
        field = *value;
    }
}

/// What a highlight replaces outright, in a text style or in another highlight.
template <typename Style, typename Later>
void take_font_and_decorations(Style& style, const Later& later) {
    take(style.font_weight, later.font_weight);
    take(style.font_style, later.font_style);
    take(style.background_color, later.background_color);
    take(style.underline, later.underline);
    take(style.strikethrough, later.strikethrough);
}

template <typename Style>
void take_all(Style& style, const TextStyleRefinement& later) {
    take_font_and_decorations(style, later);
    take(style.color, later.color);
    take(style.font_family, later.font_family);
    take(style.font_features, later.font_features);
    take(style.font_fallbacks, later.font_fallbacks);
    take(style.font_size, later.font_size);
    take(style.line_height, later.line_height);
    take(style.white_space, later.white_space);
    take(style.text_overflow, later.text_overflow);
    take(style.text_align, later.text_align);
    take(style.line_clamp, later.line_clamp);
}

}  // namespace

HighlightStyle HighlightStyle::highlight(const HighlightStyle& later) const {
    HighlightStyle merged = *this;
    take_font_and_decorations(merged, later);
    if (later.color)
        merged.color = color ? color->blend(*later.color) : later.color;
    if (later.fade_out)
        merged.fade_out = fade_out ? Hsla::unit(*fade_out * (1 + *later.fade_out)) : later.fade_out;
    return merged;
}

void TextStyleRefinement::refine(const TextStyleRefinement& other) {
    take_all(*this, other);
}

void TextStyle::refine(const TextStyleRefinement& refinement) {
    take_all(*this, refinement);
}

TextStyle TextStyle::highlight(const HighlightStyle& highlight) const {
    TextStyle style = *this;
    take_font_and_decorations(style, highlight);
    style.color =
        color.blend(highlight.color.value_or(colors::transparent)).fade_out(highlight.fade_out.value_or(0));
    return style;
}

float TextStyle::line_height_in_pixels(float rem_size) const {
    return std::round(line_height.to_pixels(rem_size, font_size_in_pixels(rem_size)));
}

std::vector<TextRun> TextStyle::to_runs(std::size_t len, std::span<const Highlight> highlights) const {
    std::vector<TextRun> runs;
    std::size_t covered = 0;
    for (const auto& [whole_range, style] : highlights) {
        const Range range = whole_range.clamped_to({covered, len});
        if (range.empty())
            continue;
        if (range.start > covered)
            runs.push_back(to_run(range.start - covered));
        runs.push_back(highlight(style).to_run(range.size()));
        covered = range.end;
    }
    if (covered < len || runs.empty())
        runs.push_back(to_run(len - covered));
    return runs;
}

std::vector<TextRun> runs_for_range(std::span<const TextRun> runs, Range range) {
    std::vector<TextRun> cut;
    std::size_t start = 0;
    for (const TextRun& run : runs) {
        if (start >= range.end)
            break;
        const Range covered = Range::sized(start, run.len);
        if (const Range overlap = covered.clamped_to(range); !overlap.empty())
            cut.emplace_back(run).len = overlap.size();
        start = covered.end;
    }
    return cut;
}

}  // namespace quorbin
