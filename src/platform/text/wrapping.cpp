/*
 * Breaks a shaped line into rows by the widths of its clusters, without shaping anything again.
 * Clusters become units, and units are gathered into words at the line break opportunities; rows
 * start at words where possible and inside a word only when it is wider than a row. Wrapping keeps
 * one glyph list and marks where each row begins in it, so glyphs of mixed direction are first
 * regrouped by row. The same units also serve to measure the widest word and to find how much of a
 * line's start or end fits a width.
 */
#include "platform/text/wrapping.h"

#include "platform/text/clusters.h"
#include "support/segmentation.h"

#include <algorithm>

namespace quorbin {

namespace {

/// Units that stay on one row if they can. The spaces at their end may hang past the edge.
struct Word {
    std::span<const WrapUnit> units;
    float width = 0;
    float hanging_width = 0;
};

bool hangs(std::string_view text, const WrapUnit& unit) {
    return text[unit.start] == ' ' || text[unit.start] == '\t' || text[unit.start] == '\r';
}

// Needs units in byte order and adjacent in memory, since the breaks are walked once and each word
// is a span into `units`.
std::vector<Word> words_of(std::string_view text, std::span<const WrapUnit> units) {
    const std::vector<std::size_t> breaks = line_break_opportunities(text);
    auto next_break = breaks.begin();
    std::vector<Word> words;
    for (const WrapUnit& unit : units) {
        // A break that falls inside a unit is passed over, so a cluster is never split.
        while (next_break != breaks.end() && *next_break < unit.start)
            ++next_break;
        // Indentation stays with the first word: a row of nothing else would look like an empty line.
        if (words.empty() ||
            (next_break != breaks.end() && *next_break == unit.start && words.back().width > 0))
            words.emplace_back();
        Word& word = words.back();
        word.units = {&unit - word.units.size(), word.units.size() + 1};
        word.hanging_width += unit.width;
        // Blanks wait in `hanging_width` until something visible follows. Only those at the word's
        // end stay out of `width`; indentation counts.
        if (!hangs(text, unit))
            word.width += std::exchange(word.hanging_width, 0);
    }
    return words;
}

std::vector<WrapUnit> units_of(const GlyphLayout& line) {
    std::vector<WrapUnit> units;
    for (const Cluster& cluster : clusters_of(line, whole_row(line)))
        units.push_back({cluster.bytes.start, cluster.width()});
    return units;
}

/// A copy of `line` with the glyphs of each row together, still in their visual order within it.
std::shared_ptr<const GlyphLayout> grouped_by_row(const GlyphLayout& line,
                                                  const std::vector<std::size_t>& row_starts) {
    std::vector<std::vector<std::size_t>> rows(row_starts.size() + 1);
    // The row is the number of starts at or before the glyph's byte: with starts 3 and 7, byte 2
    // is in row 0 and byte 3 in row 1.
    for (std::size_t at = 0; at < line.glyphs.size(); ++at)
        rows[std::ranges::upper_bound(row_starts, line.glyphs[at].index) - row_starts.begin()].push_back(at);

    auto grouped = std::make_shared<GlyphLayout>(line);
    grouped->glyphs.clear();
    grouped->width = 0;
    for (const std::vector<std::size_t>& row : rows) {
        for (const std::size_t at : row) {
            grouped->glyphs.emplace_back(line.glyphs[at]).x = grouped->width;
            grouped->width += line.x_of_glyph(at + 1) - line.x_of_glyph(at);
        }
    }
    return grouped;
}

}  // namespace

// With units 10 wide, "ab cd" in a width of 30 uses up the row with "ab ", so "cd" starts a row at
// byte 3. `indent` narrows every row but the first.
std::vector<std::size_t> find_row_starts(std::string_view text, std::span<const WrapUnit> units,
                                         float wrap_width, float indent) {
    std::vector<std::size_t> starts;
    float room = wrap_width + fit_tolerance;
    const auto start_row_at = [&](const WrapUnit& unit) {
        // A row that has just begun is not begun again, so a unit wider than the row still gets
        // placed and no row is empty.
        if (unit.start == (starts.empty() ? 0 : starts.back()))
            return;
        starts.push_back(unit.start);
        room = wrap_width + fit_tolerance - indent;
    };
    for (const Word& word : words_of(text, units)) {
        if (word.width > room)
            start_row_at(word.units.front());
        for (const WrapUnit& unit : word.units) {
            if (unit.width > room && !hangs(text, unit))
                start_row_at(unit);
            room -= unit.width;
        }
    }
    return starts;
}

WrappedLayout wrap_layout(std::shared_ptr<const GlyphLayout> line, std::optional<float> wrap_width) {
    WrappedLayout wrapped{.wrap_width = wrap_width};
    const std::vector<std::size_t> starts =
        wrap_width ? find_row_starts(line->text, units_of(*line), *wrap_width) : std::vector<std::size_t>();
    wrapped.unwrapped =
        line->has_right_to_left && !starts.empty() ? grouped_by_row(*line, starts) : std::move(line);
    const std::vector<ShapedGlyph>& glyphs = wrapped.unwrapped->glyphs;
    for (const std::size_t start : starts) {
        // The search needs all glyphs of earlier rows to come first, which the regrouping ensures
        // for right-to-left text.
        const auto first = std::ranges::partition_point(
            glyphs, [start](const ShapedGlyph& glyph) { return glyph.index < start; });
        wrapped.wrap_boundaries.push_back({static_cast<std::size_t>(first - glyphs.begin()), start});
    }
    return wrapped;
}

float widest_word(const GlyphLayout& line) {
    const std::vector<WrapUnit> units = units_of(line);
    float widest = 0;
    for (const Word& word : words_of(line.text, units))
        widest = std::max(widest, word.width);
    return widest;
}

// Blanks count here, unlike in wrapping. Three units of 10 in a width of 25 give the start of the
// third.
std::size_t end_of_fitting_prefix(const GlyphLayout& line, Range bytes, float width) {
    for (const WrapUnit& unit : units_of(line)) {
        if (!bytes.contains(unit.start))
            continue;
        width -= unit.width;
        if (width < -fit_tolerance)
            return unit.start;
    }
    return bytes.end;
}

std::size_t start_of_fitting_suffix(const GlyphLayout& line, float width) {
    // `rest` is the width from the current unit to the line's end, so the first unit at which it
    // fits gives the longest suffix.
    float rest = line.width;
    for (const WrapUnit& unit : units_of(line)) {
        if (rest <= width + fit_tolerance)
            return unit.start;
        rest -= unit.width;
    }
    return line.len();
}

}  // namespace quorbin
