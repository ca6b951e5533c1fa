#pragma once

#include "pdf/geometry.h"
#include "pdf/page_image.h"
#include "support/range.h"
#include "support/result.h"

#include <optional>
#include <span>
#include <stop_token>

namespace quorbin::pdf {

/// A glyph on a page, and where its characters lie in the page's text. A ligature is one glyph.
struct GlyphBox {
    // In ems. Every glyph of a font gets the same height, so that a selected line is an even band.
    static constexpr float ascent = 0.8f;
    static constexpr float descent = 0.2f;

    Rect rect;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

/// The glyphs of a page in reading order: lines from the top, each from the left. A caret index stands before
/// the glyph of that index. Indexes past the end are harmless.
class PageText {
public:
    PageText() = default;
    /// From glyphs in any order.
    PageText(std::string text, std::vector<GlyphBox> boxes);

    struct Character {
        char32_t value = 0;
        size_t glyph = 0;  ///< A space or line feed belongs to the glyph after it.
    };

    /// The page as it reads, with spaces between words and line feeds between lines.
    std::vector<Character> flow() const;
    /// The text of some glyphs, with the spaces and line feeds between them.
    std::string text(Range glyphs) const;
    /// The caret index nearest to a point.
    size_t caret_at(float x, float y) const;
    /// A rectangle for each line that the glyphs lie in, from the top.
    std::vector<Rect> rects(Range glyphs) const;

private:
    void add_line(Range line);
    Rect bounds(Range glyphs) const;
    std::string_view text_of(size_t glyph) const;

    std::string text_;
    std::vector<GlyphBox> boxes_;
    std::string breaks_;  // What precedes each glyph: a space, a line feed, or NUL for nothing.
    std::vector<Range> lines_;
};

/// The text of every page. It blocks, and may run on any thread.
Result<std::vector<PageText>> extract_text(const Bytes& bytes, std::stop_token stop = {});

struct Caret {
    size_t page = 0;
    size_t index = 0;

    auto operator<=>(const Caret&) const = default;
};

/// The caret nearest to a point; none on a page whose text is not among `pages`.
std::optional<Caret> caret_at(std::span<const PageText> pages, PagePoint point);

/// Selected text, whose ends may come in either order.
struct Selection {
    Caret anchor;
    Caret head;

    bool empty() const { return anchor == head; }
    /// The selected glyphs of a page, for `PageText::rects`. The range may run past the last glyph.
    Range glyphs_on(size_t page) const;
    /// In reading order, with a line feed between pages.
    std::string text(std::span<const PageText> pages) const;
};

}  // namespace quorbin::pdf
