#pragma once

// Where rows end. The estimating `LineWrapper` and the wrapping of shaped lines share these rules.

#include "platform/text/glyph_layout.h"

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quorbin {

/// Sums of advances differ in their last bits; text must still fit the width that it was measured to have.
inline constexpr float fit_tolerance = 0.01F;

/// The least that a row can hold: a grapheme, a ligature or an element. It lasts until the next one starts.
struct WrapUnit {
    std::size_t start = 0;
    float width = 0;
};

/// The first byte of each row but the first. Later rows have `indent` less room.
std::vector<std::size_t> find_row_starts(std::string_view text, std::span<const WrapUnit> units,
                                         float wrap_width, float indent = 0);

/// `line` in rows of at most `wrap_width`. Rows are cut in the order of the bytes, whatever the direction.
WrappedLayout wrap_layout(std::shared_ptr<const GlyphLayout> line, std::optional<float> wrap_width);

/// The width of the widest piece between two places where a row may end, without the spaces after it.
float widest_word(const GlyphLayout& line);

/// Where the longest stretch of `bytes` ends that starts with them and fits in `width`.
std::size_t end_of_fitting_prefix(const GlyphLayout& line, Range bytes, float width);
/// Where the longest end of the line begins that fits in `width`.
std::size_t start_of_fitting_suffix(const GlyphLayout& line, float width);

}  // namespace quorbin
