/*
 * Turns text marks into looks and lays over a leaf's text what changes from frame to frame: the
 * editor's colours, its marked range and fades. `LeafOverlays` looks up the ranges of one leaf
 * when it is made, then applies them to each piece of its text, handing back the given list where
 * nothing touches the piece. `RenderStyle` remembers the style and theme values that the looks
 * were made from, so that a cache can tell when to rebuild them.
 */
#include "tamsi/base/text/render/highlights.h"

#include "tamsi/base/theme.h"

#include <algorithm>

namespace quorbin::tamsi::base::text {

namespace {

constexpr float code_size = 0.875F;
constexpr float script_size = 0.75F;

void add_code_look(InlineHighlight& highlight, const SharedStyle& style) {
    HighlightStyle code = style->inline_code_highlight;
    // The theme-wide muted background stands in only where the code highlight names none. The
    // style's own text settings are laid on after this highlight.
    code.background_color = code.background_color.value_or(style->muted_background);
    const auto& own = style->inline_code.text;
    highlight.style = highlight.style.highlight(code).highlight({.color = own.color,
                                                                 .font_weight = own.font_weight,
                                                                 .font_style = own.font_style,
                                                                 .underline = own.underline,
                                                                 .strikethrough = own.strikethrough});
    highlight.font_family = own.font_family.value_or(Theme::global().tokens.typography.mono_font_family);
    // The pointer leads into the style, so it goes along with the style it belongs to.
    highlight.code_box = {style, &style->inline_code};
    highlight.size_factor = code_size;
}

template <typename Map, typename Key>
const typename Map::mapped_type* find_in(const Map* map, const std::optional<Key>& key) {
    // A missing map and a missing key both read as nothing found. The pointer returned leads into
    // the map, so it holds only as long as the entry does.
    if (!map || !key)
        return nullptr;
    const auto found = map->find(*key);
    return found == map->end() ? nullptr : &found->second;
}

}  // namespace

InlineHighlight mark_highlight(const TextMark& mark, const SharedStyle& style) {
    InlineHighlight highlight;
    if (mark.bold)
        highlight.style.font_weight = FontWeight::Bold;
    if (mark.italic)
        highlight.style.font_style = FontStyle::Italic;
    if (mark.strikethrough)
        highlight.style.strikethrough = StrikethroughStyle();
    if (mark.underline)
        highlight.style.underline = UnderlineStyle();
    if (mark.code)
        add_code_look(highlight, style);
    // Comes after the code look, so the mark's background replaces the code's. The text colour is
    // picked against the mark blended over the theme's background, as a translucent mark is seen;
    // a fully transparent one leaves the text colour alone.
    if (mark.highlight) {
        highlight.style.background_color = mark.highlight;
        if (!mark.highlight->is_transparent())
            highlight.style.color =
                readable_on(Theme::global().tokens.colors.background.blend(*mark.highlight));
    }
    // Must follow the code look, which sets the size factor outright. Code in a superscript gets
    // 0.875 × 0.75 = 0.65625; in the other order the script's factor would be lost.
    if (mark.script) {
        highlight.size_factor = highlight.size_factor.value_or(1) * script_size;
        highlight.baseline_shift = mark.script == Script::Superscript ? 0.5F : -0.25F;
    }
    return highlight;
}

void add_link_look(HighlightStyle& highlight, const TextViewStyle& style) {
    highlight.color = style.link_color;
    highlight.underline = UnderlineStyle{.color = style.link_color.alpha(0.4F)};
}

RenderStyle::RenderStyle(SharedStyle style)
    : style_(std::move(style)),
      mono_font_(Theme::global().tokens.typography.mono_font_family),
      background_(Theme::global().tokens.colors.background) {}

// The font and background are compared as well, since `mark_highlight` reads them from the global
// theme, which can change while the style stays the same. Differing pointers are both
// dereferenced, so neither style may be null.
bool RenderStyle::is_current(const SharedStyle& style) const {
    if (style_ != style && *style_ == *style)
        style_ = style;
    const auto& tokens = Theme::global().tokens;
    return style_ == style && mono_font_ == tokens.typography.mono_font_family &&
           background_ == tokens.colors.background;
}

// Fades and backgrounds are found by the leaf's own key, colours and the marked range by the
// editor's. An absent key leaves its overlays empty.
LeafOverlays::LeafOverlays(const NodeContext& nodes, std::optional<TextLeafKey> key,
                           std::optional<LeafKey> editor_key) {
    if (const auto* fades = find_in(nodes.fade_frame.get(), key))
        fades_ = *fades;
    if (const auto* backgrounds = find_in(nodes.range_highlights.get(), key))
        backgrounds_ = *backgrounds;
    if (const auto* foregrounds = find_in(&nodes.host_foreground_highlights, editor_key))
        foregrounds_ = *foregrounds;
    // Looks for a neighbouring pair out of order. Ranges 0 to 4 and 4 to 9 only touch and pass; 0
    // to 5 and 4 to 9 overlap and fail. An empty list or a single range passes.
    foregrounds_in_order_ =
        std::ranges::adjacent_find(foregrounds_, [](const auto& a, const auto& b) {
            return a.range.start > a.range.end || a.range.end > b.range.start || b.range.start > b.range.end;
        }) == foregrounds_.end();
    if (const auto* marked = find_in(&nodes.host_marked_highlights, editor_key))
        marked_ = *marked;
}

SharedRanges<InlineHighlight> LeafOverlays::apply(const SharedRanges<InlineHighlight>& highlights,
                                                  std::string_view text, size_t offset,
                                                  size_t editor_offset) const {
    if (fades_.empty() && foregrounds_.empty() && !marked_)
        return highlights;
    // Two counts are in play: colours and the marked range use the editor's offsets, fades those
    // of the leaf. Mixing them would shift an overlay wherever the two differ.
    const std::span<const Ranged<Hsla>> colours = foregrounds_near(Range::sized(editor_offset, text.size()));
    const auto fades = slice_ranges(fades_, Range::sized(offset, text.size()));
    const auto covers = [&](Range range) { return part_in(text, editor_offset, range).has_value(); };
    // Most pieces of a long paragraph have nothing laid over them: they keep the very list they were cut
    // with, which the flow then finds equal to the last frame's without comparing its runs.
    if (fades.empty() && !(marked_ && covers(*marked_)) &&
        std::ranges::none_of(colours, [&](const auto& colour) { return covers(colour.range); }))
        return highlights;
    // Works on a copy, as the given list is shared. Fades go last, over runs that already have
    // their colours and mark.
    auto runs = foreground_highlights({highlights.begin(), highlights.end()}, text, editor_offset, colours);
    runs = marked_highlights(std::move(runs), text, editor_offset, marked_);
    return fade_highlights(std::move(runs), fades);
}

std::span<const Ranged<Hsla>> LeafOverlays::foregrounds_near(Range editor_range) const {
    // Overlapping or unsorted ranges rule out a binary search, so the callers get all of them and
    // test each.
    if (!foregrounds_in_order_)
        return foregrounds_;
    // In order and apart, their ends ascend as their starts do.
    const auto first = std::ranges::partition_point(
        foregrounds_, [&](const auto& each) { return each.range.end <= editor_range.start; });
    // With colours at 0 to 4, 4 to 9 and 12 to 15, a range of 4 to 10 skips the first, keeps the
    // second and stops at the third. The second condition serves an empty range: at 4 to 4 it
    // still keeps the colour that starts at 4.
    const auto last = std::partition_point(first, foregrounds_.end(), [&](const auto& each) {
        return each.range.start < editor_range.end || each.range.start <= editor_range.start;
    });
    return {first, last};
}

std::optional<Hsla> LeafOverlays::foreground(Range editor_range) const {
    std::optional<Hsla> color;
    // A colour must hold the whole range: one at 0 to 4 gives nothing for 2 to 6. Where several
    // hold it, the last wins.
    for (const auto& [range, value] : foregrounds_near(editor_range)) {
        if (range.contains(editor_range))
            color = value;
    }
    return color;
}

}  // namespace quorbin::tamsi::base::text
