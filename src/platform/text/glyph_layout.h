#pragma once

// Where the glyphs of a line lie, whatever their colours. Indexes are bytes of the line's text and
// x runs from the line's left end.

#include "platform/layout/geometry.h"
#include "support/range.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorbin {

class FontFace;

struct ShapedGlyph {
    const FontFace* face = nullptr;  ///< Faces live as long as the process.
    Point offset;                    ///< Moves the ink but not the pen: accents are placed with it.
    float x = 0;                     ///< The left edge of the glyph's advance.
    std::uint32_t index = 0;         ///< Where its characters begin. The glyphs of a cluster share it.
    std::uint32_t id = 0;
    bool right_to_left = false;
};

/// One line of shaped text. To move glyphs, as tab stops do, change `x` and `width` in a copy.
struct GlyphLayout {
    std::string text;
    std::vector<ShapedGlyph> glyphs;  ///< In visual order: `x` never decreases.
    float font_size = 0;
    float width = 0;
    /// Those of the fonts asked for. A fallback font does not move the baseline.
    float ascent = 0;
    float descent = 0;
    bool has_right_to_left = false;

    std::size_t len() const { return text.size(); }
    /// The left edge of a glyph; `width` for the one past the last.
    float x_of_glyph(std::size_t glyph) const { return glyph < glyphs.size() ? glyphs[glyph].x : width; }

    /// Where a caret before byte `index` stands; past the text, where one at its end does. The letters of a
    /// ligature share its width.
    float x_for_index(std::size_t index) const;
    /// The start of the character under `x`, the leftmost one for a negative `x`; nothing from `width` on.
    std::optional<std::size_t> index_for_x(float x) const;
    /// The caret position nearest to `x`.
    std::size_t closest_index_for_x(float x) const;
};

/// Where a row other than the first begins.
struct WrapBoundary {
    std::size_t glyph = 0;  ///< Its leftmost glyph.
    std::size_t index = 0;  ///< Its first byte.

    bool operator==(const WrapBoundary&) const = default;
};

/// One row of a wrapped line.
struct WrappedRow {
    Range glyphs;
    Range bytes;
    float start_x = 0;  ///< The `x` of its leftmost glyph.
    float width = 0;    ///< With the spaces that hang at its end.
};

/// Which row a caret at a wrap boundary belongs to.
enum class RowAffinity : std::uint8_t { EndOfRow, StartOfRow };

/// The character at a point. When the point lies over none, `index` is the nearest end of the nearest row.
struct IndexHit {
    std::size_t index = 0;
    bool exact = false;

    bool operator==(const IndexHit&) const = default;
};

/// A line broken into rows. Positions are relative to its top left corner, with the rows aligned left.
struct WrappedLayout {
    /// The rows laid end to end.
    std::shared_ptr<const GlyphLayout> unwrapped;
    std::vector<WrapBoundary> wrap_boundaries;
    std::optional<float> wrap_width;

    std::size_t len() const { return unwrapped->len(); }
    std::size_t row_count() const { return wrap_boundaries.size() + 1; }
    WrappedRow row(std::size_t number) const;
    /// That of the widest row, but no more than `wrap_width`.
    float width() const;
    Size size(float line_height) const { return {width(), line_height * static_cast<float>(row_count())}; }

    /// The top of a caret before byte `index`; nothing past the end of the text.
    std::optional<Point> position_for_index(std::size_t index, float line_height,
                                            RowAffinity affinity = RowAffinity::EndOfRow) const;
    IndexHit index_for_position(Point position, float line_height) const;
    /// The caret position nearest to `position`, in the nearest row.
    std::size_t closest_index_for_position(Point position, float line_height) const;
};

}  // namespace quorbin
