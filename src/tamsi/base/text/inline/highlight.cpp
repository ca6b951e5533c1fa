/*
 * Cuts styled ranges of a text into ascending, disjoint pieces and turns them into font runs and
 * size ranges. `combine_highlights` does the cutting in a sweep over the ends of the ranges; the
 * functions that fade, mark and colour express their input as further highlights and pass it
 * through that sweep, so the result of one can feed the next. `text_runs` and
 * `add_text_size_ranges` then walk such a list with a cursor and fill its gaps with the base look,
 * which is why they need it in ascending order.
 */
#include "tamsi/base/text/inline/highlight.h"

#include "platform/layout/style.h"
#include "support/utf8.h"

namespace quorbin::tamsi::base::text {

namespace {

constexpr Length default_code_padding = 4_px;

template <typename T>
void override_with(T& value, const T& later) {
    // Tests whether a value is set, not what it is: a later shift of 0 replaces an earlier one of
    // 0.3, while an unset one leaves it.
    if (later)
        value = later;
}

void merge(InlineHighlight& merged, const InlineHighlight& later) {
    merged.style = merged.style.highlight(later.style);
    override_with(merged.font_family, later.font_family);
    override_with(merged.size_factor, later.size_factor);
    override_with(merged.code_box, later.code_box);
    override_with(merged.baseline_shift, later.baseline_shift);
}

/// Fades all but the text itself, whose colour is not known before `text_runs`.
void fade_decorations(InlineHighlight& highlight, float amount) {
    const auto fade = [amount](std::optional<Hsla>& color) {
        if (color)
            color = color->fade_out(amount);
    };
    fade(highlight.style.background_color);
    if (highlight.style.underline)
        fade(highlight.style.underline->color);
    if (highlight.style.strikethrough)
        fade(highlight.style.strikethrough->color);
    if (highlight.code_box) {
        // The box is shared, so the fade works on a copy; other highlights that hold the same box
        // keep their colours.
        auto faded = std::make_shared<Style>(*highlight.code_box);
        // Takes the share that stays, not the share that goes: a fade of 0.3 passes 0.7.
        if (faded->box.background)
            faded->box.background = faded->box.background->opacity(1 - amount);
        fade(faded->box.border_color);
        highlight.code_box = std::move(faded);
    }
}

float size_factor_of(const InlineHighlight& highlight, float base_size, float rem_size) {
    // The font size of a code box is absolute, so 12 pixels in text of 16 give 0.75. It wins over
    // `size_factor`, which counts only where that size is unset or unusable or the base is not
    // positive.
    if (highlight.code_box && highlight.code_box->text.font_size) {
        const float size = highlight.code_box->text.font_size->to_pixels(rem_size);
        if (std::isfinite(size) && size > 0 && base_size > 0)
            return size / base_size;
    }
    return highlight.size_factor.value_or(1);
}

}  // namespace

std::optional<Range> part_in(std::string_view text, size_t offset, Range range) {
    // With 5 bytes of text at offset 10, a range from 12 to 20 becomes 2 to 5.
    range = (range - offset).clamped_to({0, text.size()});
    if (range.empty() || !utf8::is_boundary(text, range.start) || !utf8::is_boundary(text, range.end))
        return std::nullopt;
    return range;
}

Edges InlineHighlight::code_insets(float font_size, float rem_size) const {
    if (!code_box)
        return {};
    // Each of the two lengths is held at 0 or more by itself, so a negative padding cannot eat
    // into the border.
    const auto side = [&](std::optional<Length> padding, Length unset, std::optional<Length> border) {
        return std::max(0.0F, padding.value_or(unset).to_pixels(rem_size, font_size)) +
               std::max(0.0F, border.value_or(0_px).to_pixels(rem_size));
    };
    const EdgeLengths& padding = code_box->layout.padding;
    const EdgeLengths& border = code_box->layout.border_widths;
    return {side(padding.top, 0_px, border.top), side(padding.right, default_code_padding, border.right),
            side(padding.bottom, 0_px, border.bottom), side(padding.left, default_code_padding, border.left)};
}

bool InlineHighlight::operator==(const InlineHighlight& other) const {
    return style == other.style && font_family == other.font_family && size_factor == other.size_factor &&
           baseline_shift == other.baseline_shift &&
           (code_box == other.code_box || (code_box && other.code_box && *code_box == *other.code_box));
}

HighlightRuns combine_highlights(std::span<const Ranged<InlineHighlight>> first,
                                 std::span<const Ranged<InlineHighlight>> second) {
    struct Boundary {
        size_t position;
        const Ranged<InlineHighlight>* run;
    };
    std::vector<Boundary> boundaries;
    boundaries.reserve(2 * (first.size() + second.size()));
    for (const auto runs : {first, second}) {
        for (const auto& run : runs) {
            // Both ends of an empty range would pass the test for a start below, so its run would
            // become active twice and never be erased.
            if (!run.range.empty())
                boundaries.insert(boundaries.end(), {{run.range.start, &run}, {run.range.end, &run}});
        }
    }
    // Stable, so that of runs with the same start those of `first` become active, and are merged,
    // before those of `second`.
    std::ranges::stable_sort(boundaries, {}, &Boundary::position);

    HighlightRuns combined;
    std::vector<const Ranged<InlineHighlight>*> active;
    size_t previous = 0;
    for (const auto [position, run] : boundaries) {
        // A run over 0 to 10 and another over 4 to 6 give 0 to 4, 4 to 6 with both merged, and 6
        // to 10. Ends that share a position give no piece between them.
        if (previous < position && !active.empty()) {
            combined.push_back({{previous, position}, {}});
            for (const auto* each : active)
                merge(combined.back().value, each->value);
        }
        if (position == run->range.start)
            active.push_back(run);
        else
            std::erase(active, run);
        previous = position;
    }
    return combined;
}

HighlightRuns fade_highlights(HighlightRuns highlights, std::span<const Ranged<float>> fades) {
    if (fades.empty())
        return highlights;
    HighlightRuns fading;
    for (const auto& [range, amount] : fades)
        fading.push_back({range, {.style = {.fade_out = amount}}});
    // Cuts the highlights where a fade begins or ends, so that each piece has one amount, and
    // gives faded text without a highlight a piece of its own.
    highlights = combine_highlights(highlights, fading);
    for (auto& [range, highlight] : highlights) {
        if (highlight.style.fade_out)
            fade_decorations(highlight, *highlight.style.fade_out);
    }
    return highlights;
}

HighlightRuns marked_highlights(HighlightRuns highlights, std::string_view text, size_t offset,
                                std::optional<Range> marked) {
    if (marked)
        marked = part_in(text, offset, *marked);
    if (!marked)
        return highlights;
    // The empty highlight changes no look but puts cuts at both ends of the marked range, so that
    // no piece is partly inside. The underline is set afterwards because a highlight that starts
    // within the range would be laid over it.
    highlights = combine_highlights(highlights, HighlightRuns{{*marked, {}}});
    for (auto& [range, highlight] : highlights) {
        if (marked->contains(range))
            highlight.style.underline = UnderlineStyle();
    }
    return highlights;
}

HighlightRuns foreground_highlights(HighlightRuns highlights, std::string_view text, size_t offset,
                                    std::span<const Ranged<Hsla>> colors) {
    HighlightRuns coloring;
    for (const auto& [range, color] : colors) {
        if (const auto part = part_in(text, offset, range))
            coloring.push_back({*part, {.style = {.color = color}}});
    }
    if (coloring.empty())
        return highlights;
    return combine_highlights(highlights, coloring);
}

std::vector<TextRun> text_runs(size_t length, const TextStyle& base,
                               std::span<const Ranged<InlineHighlight>> highlights) {
    std::vector<TextRun> runs;
    runs.reserve(2 * highlights.size() + 1);
    size_t cursor = 0;
    for (const auto& [range, highlight] : highlights) {
        // Bytes before the cursor are already covered, so where ranges overlap the earlier one
        // keeps them. A length of 10 with a highlight over 3 to 5 gives runs of 3, 2 and 5 bytes.
        const Range part = range.clamped_to({cursor, length});
        if (part.empty())
            continue;
        if (cursor < part.start)
            runs.push_back(base.to_run(part.start - cursor));
        Font& font = runs.emplace_back(base.highlight(highlight.style).to_run(part.size())).font;
        font.family = highlight.font_family.value_or(font.family);
        if (highlight.code_box) {
            font.features = highlight.code_box->text.font_features.value_or(font.features);
            font.fallbacks = highlight.code_box->text.font_fallbacks.value_or(font.fallbacks);
        }
        cursor = part.end;
    }
    if (cursor < length)
        runs.push_back(base.to_run(length - cursor));
    return runs;
}

void add_text_size_ranges(RangedList<float>& sizes, size_t length,
                          std::span<const Ranged<InlineHighlight>> highlights, float base_size,
                          float rem_size) {
    // Only the factor is stored in `sizes`; the other two fields just keep neighbours of the same
    // factor apart.
    struct Setting {
        float factor = 1;
        bool is_code = false;
        std::optional<float> shift;

        bool operator==(const Setting&) const = default;
    };
    const size_t first = sizes.size();
    Setting last;
    size_t cursor = 0;
    const auto cover_up_to = [&](size_t end, const Setting& setting) {
        end = std::min(end, length);
        if (end <= cursor)
            return;
        // Neighbours with equal settings grow one range, so a highlight that only changes a colour
        // makes no cut. The test against `first` keeps this text from extending a range that the
        // caller already had.
        if (sizes.size() == first || setting != last)
            sizes.push_back({Range::at(cursor), setting.factor});
        sizes.back().range.end = cursor = end;
        last = setting;
    };
    for (const auto& [range, highlight] : highlights) {
        cover_up_to(range.start, {});
        cover_up_to(range.end, {size_factor_of(highlight, base_size, rem_size), highlight.code_box != nullptr,
                                highlight.baseline_shift});
    }
    cover_up_to(length, {});
}

}  // namespace quorbin::tamsi::base::text
