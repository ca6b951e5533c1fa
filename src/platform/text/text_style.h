#pragma once

#include "platform/layout/length.h"
#include "platform/paint/color.h"
#include "platform/text/font.h"
#include "support/range.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quorbin {

enum class TextAlign : std::uint8_t { Left, Center, Right };

/// How far `align` moves something `width` wide into `available` room. Never negative.
constexpr float align_offset(TextAlign align, float available, float width) {
    if (align == TextAlign::Left || !(available > width))
        return 0;
    return align == TextAlign::Center ? (available - width) / 2 : available - width;
}

enum class WhiteSpace : std::uint8_t { Normal, Nowrap };

/// What becomes of text that does not fit: nothing, or "…" in place of its end or its start.
enum class TextOverflow : std::uint8_t { Clip, Ellipsis, EllipsisStart };

struct UnderlineStyle {
    float thickness = 1;
    std::optional<Hsla> color;  ///< The text's colour if unset.
    bool wavy = false;

    bool operator==(const UnderlineStyle&) const = default;
};

struct StrikethroughStyle {
    float thickness = 1;
    std::optional<Hsla> color;  ///< The text's colour if unset.

    bool operator==(const StrikethroughStyle&) const = default;
};

/// The look of the next `len` bytes of a text.
struct TextRun {
    std::size_t len = 0;
    Font font;
    Hsla color = colors::black;
    std::optional<Hsla> background_color;
    std::optional<UnderlineStyle> underline;
    std::optional<StrikethroughStyle> strikethrough;

    bool operator==(const TextRun&) const = default;
};

/// A change to the look of a stretch of text. The default changes nothing.
struct HighlightStyle {
    std::optional<Hsla> color;
    std::optional<FontWeight> font_weight;
    std::optional<FontStyle> font_style;
    std::optional<Hsla> background_color;
    std::optional<UnderlineStyle> underline;
    std::optional<StrikethroughStyle> strikethrough;
    std::optional<float> fade_out;  ///< From 0 (not at all) to 1 (invisible).

    /// This style under `later`: colours blend, fades compound, and anything else that `later` sets wins.
    [[nodiscard]] HighlightStyle highlight(const HighlightStyle& later) const;

    bool operator==(const HighlightStyle&) const = default;
};

/// A highlight style over a range of bytes.
struct Highlight {
    Range range;
    HighlightStyle style;

    bool operator==(const Highlight&) const = default;
};

/// The text properties that one element sets; it inherits the others.
struct TextStyleRefinement {
    std::optional<Hsla> color;
    std::optional<FontFamily> font_family;
    std::optional<FontFeatures> font_features;
    std::optional<FontFallbacks> font_fallbacks;
    std::optional<Length> font_size;
    std::optional<Length> line_height;
    std::optional<FontWeight> font_weight;
    std::optional<FontStyle> font_style;
    std::optional<Hsla> background_color;
    std::optional<UnderlineStyle> underline;
    std::optional<StrikethroughStyle> strikethrough;
    std::optional<WhiteSpace> white_space;
    std::optional<TextOverflow> text_overflow;
    std::optional<TextAlign> text_align;
    std::optional<std::uint32_t> line_clamp;

    /// Takes every field that `other` sets.
    void refine(const TextStyleRefinement& other);

    bool operator==(const TextStyleRefinement&) const = default;
};

/// Everything about text that elements inherit.
struct TextStyle {
    Hsla color = colors::black;
    FontFamily font_family;
    FontFeatures font_features;
    FontFallbacks font_fallbacks;
    Length font_size = 1_rem;                  ///< In pixels or rems.
    Length line_height = relative(1.618034F);  ///< A fraction is one of the font size.
    FontWeight font_weight = FontWeight::Normal;
    FontStyle font_style = FontStyle::Normal;
    std::optional<Hsla> background_color;
    std::optional<UnderlineStyle> underline;
    std::optional<StrikethroughStyle> strikethrough;
    WhiteSpace white_space = WhiteSpace::Normal;
    TextOverflow text_overflow = TextOverflow::Clip;
    TextAlign text_align = TextAlign::Left;
    std::optional<std::uint32_t> line_clamp;  ///< The most rows to show.

    /// Takes every field that `refinement` sets.
    void refine(const TextStyleRefinement& refinement);
    /// A refinement that sets every property that this style has, so that what is laid out under it looks
    /// as this style says whatever style it inherits.
    [[nodiscard]] TextStyleRefinement refinement() const;

    /// This style under `highlight`: its colour is blended over ours and then faded; the rest replaces ours.
    [[nodiscard]] TextStyle highlight(const HighlightStyle& highlight) const;

    Font font() const { return {font_family, font_features, font_fallbacks, font_weight, font_style}; }
    float font_size_in_pixels(float rem_size) const { return font_size.to_pixels(rem_size, rem_size); }
    /// Rounded to a whole pixel.
    float line_height_in_pixels(float rem_size) const;

    TextRun to_run(std::size_t len) const {
        return {len, font(), color, background_color, underline, strikethrough};
    }
    /// Runs that cover `len` bytes. `highlights` must ascend; overlaps and what lies past `len` are cut off.
    std::vector<TextRun> to_runs(std::size_t len, std::span<const Highlight> highlights) const;

    bool operator==(const TextStyle&) const = default;
};

/// The runs that overlap `range`, each cut to it.
std::vector<TextRun> runs_for_range(std::span<const TextRun> runs, Range range);

}  // namespace quorbin
