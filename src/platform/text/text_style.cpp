/*
 * Combines text styles and cuts styled text into runs of bytes. Refinements replace the fields
 * that they set, while highlights also blend colours and compound fades. to_runs() lays highlights
 * over a base style as consecutive runs, and runs_for_range() cuts such runs down to a part of the
 * text.
 */
#include "platform/text/text_style.h"

#include <algorithm>
#include <cmath>
#include <concepts>

namespace quorbin {

namespace {

template <typename Field, typename Value>
void take(Field& field, const std::optional<Value>& value) {
    // Unset never means cleared: a later style can add an underline but not take away an earlier
    // one. The branch is chosen at compile time because a plain field cannot be assigned an
    // optional.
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

/// Calls `each(style.field, later.field)` for every text property that an element can set: the one list of
/// them, which refining a style and turning a whole style into a refinement both walk.
template <typename Style, typename Later, typename Each>
void each_property(Style& style, Later& later, Each each) {
    // A property left out here would compile, but be neither refined nor carried over by
    // refinement().
    each(style.color, later.color);
    each(style.font_family, later.font_family);
    each(style.font_features, later.font_features);
    each(style.font_fallbacks, later.font_fallbacks);
    each(style.font_size, later.font_size);
    each(style.line_height, later.line_height);
    each(style.font_weight, later.font_weight);
    each(style.font_style, later.font_style);
    each(style.background_color, later.background_color);
    each(style.underline, later.underline);
    each(style.strikethrough, later.strikethrough);
    each(style.white_space, later.white_space);
    each(style.text_overflow, later.text_overflow);
    each(style.text_align, later.text_align);
    each(style.line_clamp, later.line_clamp);
}

template <typename Style>
void take_all(Style& style, const TextStyleRefinement& later) {
    each_property(style, later, [](auto& field, const auto& value) { take(field, value); });
}

}  // namespace

HighlightStyle HighlightStyle::highlight(const HighlightStyle& later) const {
    HighlightStyle merged = *this;
    take_font_and_decorations(merged, later);
    // With no colour beneath, the later one is kept unblended until TextStyle::highlight() lays it
    // over the text's own.
    if (later.color)
        merged.color = color ? color->blend(*later.color) : later.color;
    // A fade of 0.5 under a later one of 0.2 hands 0.5 * 1.2 = 0.6 to unit().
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

TextStyleRefinement TextStyle::refinement() const {
    TextStyleRefinement all;
    // An optional that is unset in this style stays unset in the refinement.
    each_property(all, *this, [](auto& field, const auto& value) { field = value; });
    return all;
}

TextStyle TextStyle::highlight(const HighlightStyle& highlight) const {
    TextStyle style = *this;
    take_font_and_decorations(style, highlight);
    // The fade comes last, so that it acts on the blended colour.
    style.color =
        color.blend(highlight.color.value_or(colors::transparent)).fade_out(highlight.fade_out.value_or(0));
    return style;
}

float TextStyle::line_height_in_pixels(float rem_size) const {
    // The font size is resolved first, as a fraction refers to it: by default, with a rem of 16,
    // 16 * 1.618034 is about 25.9 and rounds to 26.
    return std::round(line_height.to_pixels(rem_size, font_size_in_pixels(rem_size)));
}

std::vector<TextRun> TextStyle::to_runs(std::size_t len, std::span<const Highlight> highlights) const {
    std::vector<TextRun> runs;
    std::size_t covered = 0;
    for (const auto& [whole_range, style] : highlights) {
        // Starting at `covered` gives an overlap to the earlier highlight. For 10 bytes,
        // highlights over 2–6 and 4–8 make runs of 2 plain, 4, 2 and 2 plain.
        const Range range = whole_range.clamped_to({covered, len});
        if (range.empty())
            continue;
        if (range.start > covered)
            runs.push_back(to_run(range.start - covered));
        runs.push_back(highlight(style).to_run(range.size()));
        covered = range.end;
    }
    // An empty text still gets one run, of length 0, which carries its font and colour.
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
        // Runs hold lengths only, so their places are summed up on the way. Empty overlaps are
        // dropped: an empty range yields no runs.
        if (const Range overlap = covered.clamped_to(range); !overlap.empty())
            cut.emplace_back(run).len = overlap.size();
        start = covered.end;
    }
    return cut;
}

}  // namespace quorbin
