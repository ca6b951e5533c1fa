/*
 * Turns the loose glyphs of a page into ordered lines, and answers questions about carets,
 * selections and text from them. The constructor drops unusable boxes, sorts the rest by height on
 * the page, cuts them into lines and sorts each line from the left. The lines then cover the glyph
 * indexes without holes, and `breaks_` holds one entry per glyph, which the later lookups rely on.
 * `Selection` turns a pair of carets into glyph ranges for each page.
 */
#include "pdf/page_text.h"

#include "os/process.h"
#include "pdf/engine/document.h"
#include "support/utf8.h"

#include <cmath>

namespace quorbin::pdf {
namespace {

// As fractions of the taller glyph's height.
constexpr float word_gap = 0.18f;
constexpr float line_reach = 0.5f;

// The text range must cut whole characters, as it is sliced and decoded later. A centre that is
// not a number would break the order that sorting needs.
bool is_usable(const GlyphBox& box, std::string_view text) {
    return box.start < box.end && box.end <= text.size() && utf8::is_boundary(text, box.start) &&
           utf8::is_boundary(text, box.end) && box.rect.height() > 0 && std::isfinite(box.rect.center_x()) &&
           std::isfinite(box.rect.center_y());
}

/// Where the line ends that starts at `start`, in boxes sorted from the top.
size_t end_of_line(std::span<const GlyphBox> boxes, size_t start) {
    float center_sum = boxes[start].rect.center_y();
    float tallest = boxes[start].rect.height();
    size_t end = start + 1;
    for (; end < boxes.size(); ++end) {
        const Rect& rect = boxes[end].rect;
        tallest = std::max(tallest, rect.height());
        // `end - start` is the number of glyphs summed so far, so this compares with their mean
        // centre. With glyphs 10 high and a mean of 100, a centre of 104 stays in the line, and
        // one of 106 starts the next.
        if (std::abs(rect.center_y() - center_sum / static_cast<float>(end - start)) > line_reach * tallest)
            break;
        center_sum += rect.center_y();
    }
    return end;
}

// Between glyphs 10 high, a gap over 1.8 is a space. Overlapping glyphs give a negative gap and so
// no space.
bool starts_word(const Rect& previous, const Rect& glyph) {
    return glyph.x0 - previous.x1 > word_gap * std::max(glyph.height(), previous.height());
}

}  // namespace

PageText::PageText(std::string text, std::vector<GlyphBox> boxes)
    : text_(std::move(text)), boxes_(std::move(boxes)) {
    std::erase_if(boxes_, [&](const GlyphBox& box) { return !is_usable(box, text_); });
    text_.shrink_to_fit();
    boxes_.shrink_to_fit();
    // `end_of_line` looks only at neighbours, so the glyphs of a line must come together first.
    std::ranges::stable_sort(boxes_, {}, [](const GlyphBox& box) { return box.rect.center_y(); });
    breaks_.resize(boxes_.size());
    // `end_of_line` takes at least one glyph, so each round moves on.
    for (size_t start = 0; start < boxes_.size(); start = lines_.back().end)
        add_line({start, end_of_line(boxes_, start)});
}

void PageText::add_line(Range line) {
    // Only the glyphs inside the line are reordered, so the ranges of the other lines still hold.
    std::ranges::stable_sort(std::span(boxes_).subspan(line.start, line.size()), {},
                             [](const GlyphBox& box) { return box.rect.x0; });
    if (line.start > 0)
        breaks_[line.start] = '\n';
    for (size_t glyph = line.start + 1; glyph < line.end; ++glyph) {
        if (starts_word(boxes_[glyph - 1].rect, boxes_[glyph].rect))
            breaks_[glyph] = ' ';
    }
    lines_.push_back(line);
}

// `glyphs` must not be empty and must lie within `boxes_`, as the first box is read unchecked.
Rect PageText::bounds(Range glyphs) const {
    Rect all = boxes_[glyphs.start].rect;
    for (size_t glyph = glyphs.start + 1; glyph < glyphs.end; ++glyph)
        all = all.hull(boxes_[glyph].rect);
    return all;
}

std::string_view PageText::text_of(size_t glyph) const {
    return slice(text_, {boxes_[glyph].start, boxes_[glyph].end});
}

std::vector<PageText::Character> PageText::flow() const {
    std::vector<Character> characters;
    characters.reserve(text_.size() + boxes_.size());
    for (size_t glyph = 0; glyph < boxes_.size(); ++glyph) {
        if (breaks_[glyph])
            characters.push_back({static_cast<char32_t>(breaks_[glyph]), glyph});
        for (const utf8::Char c : utf8::chars(text_of(glyph)))
            characters.push_back({c.value, glyph});
    }
    return characters;
}

std::string PageText::text(Range glyphs) const {
    std::string written;
    // The limit lets a range from `glyphs_on` run to the greatest index.
    for (size_t glyph = glyphs.start; glyph < std::min(glyphs.end, boxes_.size()); ++glyph) {
        // The break before the first glyph lies outside the range. Of "ab cd", glyphs 2 to 4 give
        // "cd", and 1 to 4 give "b cd".
        if (glyph > glyphs.start && breaks_[glyph])
            written += breaks_[glyph];
        written += text_of(glyph);
    }
    return written;
}

size_t PageText::caret_at(float x, float y) const {
    if (lines_.empty())
        return 0;
    const Range line =
        *std::ranges::min_element(lines_, {}, [&](Range line) { return bounds(line).distance_y(y); });
    size_t caret = line.start;
    // A point on the right half of a glyph puts the caret after it. Past the last glyph the caret
    // is `line.end`, which is also the index that starts the next line.
    while (caret < line.end && boxes_[caret].rect.center_x() <= x)
        ++caret;
    return caret;
}

std::vector<Rect> PageText::rects(Range glyphs) const {
    std::vector<Rect> found;
    // An empty range inside a line would pass the loop's test and give `bounds` nothing to start
    // from.
    if (glyphs.empty())
        return found;
    auto line = std::ranges::upper_bound(lines_, glyphs.start, {}, &Range::end);
    for (; line != lines_.end() && line->start < glyphs.end; ++line)
        found.push_back(bounds(glyphs.clamped_to(*line)));
    return found;
}

Result<std::vector<PageText>> extract_text(const Bytes& bytes, std::stop_token stop) {
    const Document document = TRY(with_context(Document::open(bytes), "unreadable PDF"));
    const size_t count = document.pages().size();
    std::vector<PageText> pages;
    for (size_t page = 0; page < count; ++page) {
        // A stop takes effect between pages, and the pages read so far are dropped.
        if (stop.stop_requested())
            return fail(os::cancelled());
        pages.push_back(document.text(page));
    }
    return pages;
}

std::optional<Caret> caret_at(std::span<const PageText> pages, PagePoint point) {
    if (point.page >= pages.size())
        return std::nullopt;
    return Caret{point.page, pages[point.page].caret_at(point.x, point.y)};
}

Range Selection::glyphs_on(size_t page) const {
    const auto [first, last] = std::minmax(anchor, head);
    if (page < first.page || page > last.page)
        return {};
    // From caret 5 on page 2 to caret 3 on page 4, page 2 gives 5 to the end, page 3 everything,
    // and page 4 0 to 3.
    return {page == first.page ? first.index : 0,
            page == last.page ? last.index : std::numeric_limits<size_t>::max()};
}

std::string Selection::text(std::span<const PageText> pages) const {
    const auto [first, last] = std::minmax(anchor.page, head.page);
    std::string written;
    for (size_t page = first; page <= last && page < pages.size(); ++page) {
        // Pages without text at the start add no line feed, but one in the middle leaves an empty
        // line.
        if (!written.empty())
            written += '\n';
        written += pages[page].text(glyphs_on(page));
    }
    return written;
}

}  // namespace quorbin::pdf
