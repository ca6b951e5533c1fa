/*
 * Proves by shaping sample text that a font sets characters in equal cells, so that long lines can
 * be placed by multiplication instead of shaping. LongLineCache keeps that proof with a verdict
 * for each line number it was asked about. begin_frame() must set the font before index() is
 * asked, and follow_edits() must see the edits, or verdicts stay under stale line numbers. A line
 * that passes gets a CellIndex, window_columns() picks what to shape of it, and check_window() can
 * still overrule the verdict.
 */
#include "tamsi/base/input/display/long_lines.h"

#include "platform/text/text_system.h"
#include "support/utf8.h"
#include "tamsi/base/input/buffer/text_change.h"
#include "tamsi/base/input/display/row_breaks.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorbin::tamsi::base::input {

namespace {

constexpr size_t window_margin = 128;
constexpr size_t window_step = 256;

/// The characters beyond ASCII that are worth probing.
constexpr Range single_cell_ranges[] = {
    {0x00A0, 0x00AD}, {0x00AE, 0x0250}, {0x0370, 0x0500}, {0x1E00, 0x1F00}, {0x2010, 0x2028},
    {0x2030, 0x205F}, {0x20A0, 0x20C1}, {0x2190, 0x2200}, {0x2500, 0x25A0},
};

/// Whether each glyph starts in the cell of its character, and the line ends after the last cell.
bool lies_on_grid(const GlyphLayout& layout, float cell_width) {
    // The allowance is 0.01 up to an x of 1000 and then grows with x, as floats get coarser: at
    // 20000 it is 0.2.
    const auto is_at = [&](float x, size_t column) {
        return std::abs(x - double(column) * cell_width) <= std::max(0.01, x * 1e-5);
    };
    size_t column = 0;
    size_t index = 0;
    for (const ShapedGlyph& glyph : layout.glyphs) {
        // Counts the characters before the glyph. A glyph out of text order, or one that starts
        // inside a character, leaves `index` unequal to its own and fails. A ligature of three
        // characters passes if the next glyph starts at column 3.
        for (; index < glyph.index; ++column)
            index = utf8::next_boundary(layout.text, index);
        if (index != glyph.index || !is_at(glyph.x, column))
            return false;
    }
    // The starts of the glyphs do not tell how wide the last one is.
    return is_at(layout.width, utf8::char_count(layout.text));
}

}  // namespace

CellIndex::CellIndex(Rope text, Range line, float cell_width)
    : text_(std::move(text)),
      line_(line),
      chars_before_(text_.offset_to_char_index(line.start)),
      columns_(text_.offset_to_char_index(line.end) - chars_before_),
      cell_width_(cell_width) {}

size_t CellIndex::byte_for_column(size_t column) const {
    return text_.char_index_to_offset(chars_before_ + std::min(column, columns_)) - line_.start;
}

float CellIndex::x_for_byte(size_t index) const {
    return float(text_.offset_to_char_index(line_.start + std::min(index, len())) - chars_before_) *
           cell_width_;
}

bool CellWidths::probe(std::string_view text) const {
    const GlyphLayout layout = text_system().layout_uncached(text, font_size_, font_);
    // A ligature that fills the cells of its characters lies on the grid, so only the count of
    // glyphs gives it away.
    return layout.glyphs.size() == utf8::char_count(text) && lies_on_grid(layout, cell_width_);
}

std::optional<CellWidths> CellWidths::detect(const Font& font, float font_size) {
    CellWidths widths(font, font_size, text_system().advance(font, font_size, ' '));
    std::string printable;
    std::string beside_wide_and_narrow;
    for (char c = ' '; c <= '~'; ++c) {
        printable += c;
        // For `a` this adds `aWai`. Unequal widths or kerning beside `W` or `i` push the glyphs
        // after them off the grid.
        beside_wide_and_narrow += {c, 'W', c, 'i'};
    }
    if (widths.cell_width_ > 0 && widths.probe(printable) && widths.probe(beside_wide_and_narrow))
        return widths;
    return std::nullopt;
}

bool CellWidths::fits(std::string_view text) {
    return is_plain_ascii(text) || utf8::all_of(text, [&](char32_t c) {
               if (c < 0x80)
                   return c != '\t';
               // A character outside the ranges keeps the false that a new entry starts with, and
               // is not shaped at all.
               const auto [entry, is_new] = probed_.try_emplace(c);
               if (is_new &&
                   std::ranges::any_of(single_cell_ranges, [&](Range range) { return range.contains(c); }))
                   entry->second = probe(utf8::from_utf32(std::u32string{c, c, U'x', c}));
               return entry->second;
           });
}

void LongLineCache::begin_frame(const Font& font, float font_size) {
    if (font != font_ || font_size != font_size_)
        *this = {};
    font_ = font;
    font_size_ = font_size;
}

void LongLineCache::follow_edits(const EditBatch& batch) {
    if (on_grid_.empty())
        return;
    // Each edit by the lines it touched and the line where the lines after it now begin.
    struct LinesEdited {
        size_t first;
        size_t last;
        size_t next_after;
        Range inserted;
    };
    const auto inserted = batch.inserted_ranges();
    std::vector<LinesEdited> edits;
    edits.reserve(inserted.size());
    bool breaks_changed = false;
    for (size_t index = 0; index < inserted.size(); ++index) {
        const Range range = batch.shifts[index].range;
        edits.push_back({batch.before.offset_to_row(range.start), batch.before.offset_to_row(range.end),
                         batch.after.offset_to_row(inserted[index].end) + 1, inserted[index]});
        const LinesEdited& edit = edits.back();
        // Swapping one line feed for another keeps the number of lines, but `first` and `last`
        // differ, so it counts too.
        breaks_changed = breaks_changed || edit.first != edit.last || edit.next_after != edit.last + 1;
    }
    if (!breaks_changed) {
        for (const LinesEdited& edit : edits) {
            // A line known to be off the grid is forgotten as well, since the edit may have
            // removed the cause, and index() then reads it anew. A deletion inserts nothing, which
            // fits. An entry is true only while `widths_` has a value, so it must be tested first.
            const auto entry = on_grid_.find(edit.first);
            if (entry != on_grid_.end() &&
                !(entry->second && widths_->fits(batch.after.slice(edit.inserted))))
                on_grid_.erase(entry);
        }
        return;
    }
    // The lines that the edits moved keep what is known of them: finding it out again would read every
    // long line in view, whatever its length. Those they touched stay on the grid only where no line break
    // came or went and the text typed into them fits.
    std::unordered_map<size_t, bool> moved;
    for (const auto& [line, on_grid] : on_grid_) {
        // Finds the edits with `first` <= `line` <= `last`. Both searches need the edits in the
        // order of the text.
        const auto first_touching = std::ranges::lower_bound(edits, line, {}, &LinesEdited::last);
        const auto touching =
            std::ranges::subrange(first_touching, std::ranges::upper_bound(first_touching, edits.end(), line,
                                                                           {}, &LinesEdited::first));
        if (touching.empty()) {
            if (first_touching == edits.begin()) {
                moved.emplace(line, on_grid);
            } else {
                const LinesEdited& before = *(first_touching - 1);
                moved.emplace(line - before.last - 1 + before.next_after, on_grid);
            }
        } else if (on_grid && std::ranges::all_of(touching, [&](const LinesEdited& edit) {
                       return edit.first == edit.last && edit.next_after == edit.last + 1 &&
                              widths_->fits(batch.after.slice(edit.inserted));
                   })) {
            moved.emplace(touching.back().next_after - 1, true);
        }
    }
    on_grid_ = std::move(moved);
}

std::optional<float> LongLineCache::advance() {
    if (!detected_)
        widths_ = CellWidths::detect(font_, font_size_);
    // Set even when there is no grid, so that such a font is not probed again on each call.
    detected_ = true;
    return widths_ ? std::optional(widths_->cell_width()) : std::nullopt;
}

std::optional<CellIndex> LongLineCache::index(const Rope& text, size_t line) {
    const auto cell_width = advance();
    if (!cell_width)
        return std::nullopt;
    const Range bytes = text.line_range(line);
    const auto [entry, is_new] = on_grid_.try_emplace(line);
    if (is_new)
        entry->second = std::ranges::all_of(text.chunks(bytes),
                                            [&](std::string_view chunk) { return widths_->fits(chunk); });
    return entry->second ? std::optional(CellIndex(text, bytes, *cell_width)) : std::nullopt;
}

bool LongLineCache::check_window(size_t line, const ShapedLine& window) {
    // fits() tries characters apart from their real neighbours, so the shaped text has the last
    // word. Glyphs are not counted here: a ligature that fills its cells passes.
    return on_grid_[line] = widths_ && lies_on_grid(*window.layout, widths_->cell_width());
}

Range window_columns(float left, float right, size_t columns, float cell_width) {
    if (!(cell_width > 0))
        return {0, columns};
    const size_t first = saturating_sub(saturating_cast<size_t>(left / cell_width), window_margin);
    // The cap comes before the margin, so that a huge `right` cannot make the sum overflow.
    const size_t end =
        std::min(saturating_cast<size_t>(std::ceil(right / cell_width)), columns) + window_margin;
    // With cells of 8, a span from 4000 to 4800 covers columns 500 to 600, or 372 to 728 with the
    // margins, which rounds to 256 to 768.
    return Range{first / window_step * window_step, (end + window_step - 1) / window_step * window_step}
        .clamped_to({0, columns});
}

}  // namespace quorbin::tamsi::base::input
