/*
 * Builds a row from fragments laid end to end and translates between byte indexes and x positions
 * in it. The append functions place a new fragment at the current `len()` and `width()`, so ranges
 * and x grow together from left to right, and the lookups walk the fragments in that order. Two
 * kinds of row need a further table: a masked one goes through `masked_ends_` to get from source
 * bytes to bullet bytes and back, and a windowed one asks `cells_` about positions in its unshaped
 * blanks.
 */
#include "tamsi/base/input/display/input_line.h"

#include "support/utf8.h"

#include <cmath>

namespace quorbin::tamsi::base::input {

InputLine::InputLine(ShapedLine shaped) {
    append_text(std::move(shaped));
}

InputLine InputLine::masked(std::string_view text, ShapedLine bullets) {
    InputLine line(std::move(bullets));
    // Bullets take up other byte counts than the text, so the fragment is given the text's range.
    // Even an empty text has a front fragment, since `append_text` adds one for it.
    line.fragments_.front().range.end = text.size();
    for (const utf8::Char c : utf8::chars(text))
        line.masked_ends_.push_back(c.end());
    return line;
}

InputLine InputLine::windowed(CellIndex cells, Range window, ShapedLine shaped) {
    InputLine line;
    if (window.start > 0)
        line.append_blank(window.start, cells.x_for_byte(window.start));
    line.append_text(std::move(shaped));
    // What the cells give for the whole line, less what is placed so far. Shaped text can come out
    // wider than its cells, hence the floor of zero.
    if (window.end < cells.len())
        line.append_blank(cells.len() - window.end,
                          std::max(cells.x_for_byte(cells.len()) - line.width(), 0.0F));
    // Moved last, since both blanks are measured with it.
    line.cells_ = std::move(cells);
    return line;
}

void InputLine::append_text(ShapedLine shaped) {
    // Has to come before the append, after which `fragments_` is no longer empty.
    starts_with_text_ = starts_with_text_ || fragments_.empty();
    append_blank(shaped.len(), shaped.width());
    fragments_.back().shaped = std::move(shaped);
}

void InputLine::append_blank(size_t bytes, float blank_width) {
    fragments_.push_back({Range::sized(len(), bytes), width(), blank_width});
}

void InputLine::append_inlay(ShapedLine label, bool owns_start) {
    fragments_.push_back({Range::at(len()), width(), label.width(), std::move(label), owns_start});
}

std::optional<Range> InputLine::window() const {
    if (!cells_)
        return std::nullopt;
    // There is a blank in front only if the window starts past byte 0, so the text is the first or
    // the second fragment.
    return (fragments_[0].shaped ? fragments_[0] : fragments_[1]).range;
}

size_t InputLine::shaped_index(size_t index) const {
    if (masked_ends_.empty())
        return index;
    // Counts the characters that end at or before `index`, with a bullet of 3 bytes for each. For
    // "éa" the ends are {2, 3}: index 2 gives 3, and index 1, inside the é, gives 0.
    return size_t(std::ranges::upper_bound(masked_ends_, index) - masked_ends_.begin()) * mask_bullet.size();
}

size_t InputLine::source_index(size_t index) const {
    if (masked_ends_.empty())
        return index;
    // The way back: in "éa", bullet byte 3 follows one whole bullet and gives `masked_ends_[0]`,
    // which is 2.
    return index < mask_bullet.size() ? 0 : masked_ends_[index / mask_bullet.size() - 1];
}

float InputLine::x_for_index(size_t index) const {
    for (const InlineFragment& fragment : fragments_) {
        if (fragment.range.empty()) {
            // An inlay shares its index with the text after it. Unless it owns the caret, the
            // search goes on to the start of that text, or to `width()` if nothing follows.
            if (fragment.owns_start && index == fragment.range.start)
                return fragment.x;
        } else if (index < fragment.range.end || &fragment == &fragments_.back()) {
            if (fragment.shaped)
                return fragment.x + fragment.shaped->x_for_index(shaped_index(index - fragment.range.start));
            // Outside a windowed row a blank has no inner positions: an index past its start
            // stands at its right edge.
            return cells_ ? cells_->x_for_byte(index)
                          : fragment.x + (index > fragment.range.start ? fragment.width : 0);
        }
    }
    return width();
}

XRange InputLine::x_range_for_chars(Range range) const {
    const float start = x_for_index(range.start);
    const float end = x_for_index(range.end);
    XRange span{std::min(start, end), std::max(start, end)};
    // Where directions mix, the characters between two carets need not lie between them.
    for (const InlineFragment& fragment : fragments_) {
        if (!fragment.shaped || fragment.range.empty() || !fragment.shaped->layout->has_right_to_left)
            continue;
        const GlyphLayout& layout = *fragment.shaped->layout;
        for (size_t glyph = 0; glyph < layout.glyphs.size(); ++glyph) {
            if (range.contains(fragment.range.start + layout.glyphs[glyph].index))
                span = {std::min(span.left, fragment.x + layout.x_of_glyph(glyph)),
                        std::max(span.right, fragment.x + layout.x_of_glyph(glyph + 1))};
        }
    }
    return span;
}

size_t InputLine::closest_index_for_x(float x) const {
    for (const InlineFragment& fragment : fragments_) {
        if (x > fragment.x + fragment.width && &fragment != &fragments_.back())
            continue;
        if (fragment.shaped && !fragment.range.empty())
            return fragment.range.start + source_index(fragment.shaped->closest_index_for_x(x - fragment.x));
        // Rounding picks the nearer cell edge: with cells 8 wide, x = 21 is 2.6 columns and
        // becomes column 3. The clamp keeps the result within this blank, even where the shaped
        // text is not as wide as its cells.
        if (cells_)
            return fragment.range.clamp(
                cells_->byte_for_column(saturating_cast<size_t>(std::round(x / cells_->cell_width()))));
        return x < fragment.x + fragment.width / 2 ? fragment.range.start : fragment.range.end;
    }
    return 0;
}

std::optional<size_t> InputLine::index_for_x(float x) const {
    // A lone text can be asked directly. For a masked row it answers with a bullet byte, which is
    // mapped back.
    if (fragments_.size() == 1 && fragments_.front().shaped && len() > 0) {
        const auto index = fragments_.front().shaped->index_for_x(x);
        return index ? std::optional(source_index(*index)) : std::nullopt;
    }
    return x >= 0 && x < width() ? std::optional(closest_index_for_x(x)) : std::nullopt;
}

void InputLine::paint_background(Scene& scene, Point origin, float line_height) const {
    for (const InlineFragment& fragment : fragments_) {
        if (fragment.shaped)
            fragment.shaped->paint_background(scene, origin + Point{fragment.x, 0}, line_height);
    }
}

void InputLine::paint(Scene& scene, Point origin, float line_height) const {
    for (const InlineFragment& fragment : fragments_) {
        if (fragment.shaped)
            fragment.shaped->paint(scene, origin + Point{fragment.x, 0}, line_height);
    }
}

}  // namespace quorbin::tamsi::base::input
