#pragma once

#include "platform/layout/geometry.h"
#include "platform/text/text_style.h"
#include "tamsi/base/text/inline/ranged.h"

#include <span>

namespace quorbin {
struct Style;
}

namespace quorbin::tamsi::base::text {

/// The look of a stretch of rich text. Sizes, boxes and shifts take effect in an `InlineFlow` only.
struct InlineHighlight {
    HighlightStyle style;
    /// A stretch in a family of its own is kept on one line if it fits on one.
    std::optional<FontFamily> font_family;
    /// Of the surrounding font size.
    std::optional<float> size_factor;
    /// The box around inline code. Null for other text.
    std::shared_ptr<const Style> code_box;
    /// In font sizes, upwards.
    std::optional<float> baseline_shift;

    /// The padding and border of the box, for text of `font_size`.
    Edges code_insets(float font_size, float rem_size) const;

    bool operator==(const InlineHighlight& other) const;
};

/// The functions below give lists that ascend and do not overlap.
using HighlightRuns = RangedList<InlineHighlight>;

/// Where ranges overlap, the one that starts later is laid over the other; at the same start, the one that
/// comes later in the arguments.
HighlightRuns combine_highlights(std::span<const Ranged<InlineHighlight>> first,
                                 std::span<const Ranged<InlineHighlight>> second = {});

/// `fades` run from 0 (not at all) to 1 (invisible).
HighlightRuns fade_highlights(HighlightRuns highlights, std::span<const Ranged<float>> fades);

// These two take ranges of a longer text, in which `text` begins at `offset`. They ignore a range that cuts a
// character.

/// What `range` covers of `text`, in its offsets; none where that is nothing or cuts a character.
std::optional<Range> part_in(std::string_view text, size_t offset, Range range);

/// Underlines what an input method is composing.
HighlightRuns marked_highlights(HighlightRuns highlights, std::string_view text, size_t offset,
                                std::optional<Range> marked);
HighlightRuns foreground_highlights(HighlightRuns highlights, std::string_view text, size_t offset,
                                    std::span<const Ranged<Hsla>> colors);

/// Runs that cover `length` bytes.
std::vector<TextRun> text_runs(size_t length, const TextStyle& base,
                               std::span<const Ranged<InlineHighlight>> highlights);

/// Covers `length` bytes with factors of `base_size`, in ranges added to the end of `sizes`. Code, and text
/// that is shifted, get ranges of their own.
void add_text_size_ranges(RangedList<float>& sizes, size_t length,
                          std::span<const Ranged<InlineHighlight>> highlights, float base_size,
                          float rem_size);

}  // namespace quorbin::tamsi::base::text
