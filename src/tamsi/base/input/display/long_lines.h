#pragma once

// A very long line in a monospace font is shaped only where it is seen. The rest is placed by counting
// columns.

#include "platform/text/shaped_line.h"
#include "support/rope.h"

#include <unordered_map>

namespace quorbin::tamsi::base::input {

struct EditBatch;

/// Lines are laid out in windows from this many bytes on.
inline constexpr size_t long_line_bytes = 2048;

/// Converts between the bytes and the columns of a line in which every character takes one cell. It shares
/// the text, and counts through the sums that the rope keeps anyway.
class CellIndex {
public:
    CellIndex(Rope text, Range line, float cell_width);

    size_t len() const { return line_.size(); }
    size_t columns() const { return columns_; }
    float cell_width() const { return cell_width_; }

    size_t byte_for_column(size_t column) const;
    float x_for_byte(size_t index) const;

private:
    Rope text_;
    Range line_;
    size_t chars_before_;
    size_t columns_;
    float cell_width_;
};

/// The proof that a font sets characters on an exact grid.
class CellWidths {
public:
    static std::optional<CellWidths> detect(const Font& font, float font_size);

    float cell_width() const { return cell_width_; }
    /// Whether each character of `text` takes one cell.
    bool fits(std::string_view text);

private:
    CellWidths(const Font& font, float font_size, float cell_width)
        : font_(font), font_size_(font_size), cell_width_(cell_width) {}

    bool probe(std::string_view text) const;

    Font font_;
    float font_size_;
    float cell_width_;
    std::unordered_map<char32_t, bool> probed_;
};

/// Remembers which long lines of one input lie on the grid. It holds no copy of any text.
class LongLineCache {
public:
    void begin_frame(const Font& font, float font_size);
    /// While the lines stay where they are, only the inserted text is looked at.
    void follow_edits(const EditBatch& batch);

    /// The width of a cell, if the font has a grid.
    std::optional<float> advance();
    std::optional<CellIndex> index(const Rope& text, size_t line);
    /// Whether a shaped part of `line` really lies on the grid. If not, the line has no index until it
    /// changes.
    bool check_window(size_t line, const ShapedLine& window);

private:
    Font font_;
    float font_size_ = 0;
    bool detected_ = false;
    std::optional<CellWidths> widths_;
    std::unordered_map<size_t, bool> on_grid_;
};

/// The columns to shape for the span from `left` to `right`. They change in large steps as it moves.
Range window_columns(float left, float right, size_t columns, float cell_width);

}  // namespace quorbin::tamsi::base::input
