#pragma once

#include "platform/text/font.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quorbin {

/// A piece of a line: some text, or a box of a fixed width that stands for `len` bytes.
struct LineFragment {
    std::string_view content;
    float width = 0;
    std::size_t len = 0;
    bool is_element = false;

    static constexpr LineFragment text(std::string_view content) {
        return {content, 0, content.size(), false};
    }
    static constexpr LineFragment element(float width, std::size_t len) { return {{}, width, len, true}; }
};

/// Where a row other than the first begins.
struct RowBreak {
    std::size_t index = 0;     ///< A byte of the fragments' combined text.
    std::uint32_t indent = 0;  ///< The row hangs by this many spaces: those that the line begins with.

    bool operator==(const RowBreak&) const = default;
};

/// Breaks lines by the widths of single characters. That is quick, but blind to kerning and ligatures.
class LineWrapper {
public:
    LineWrapper(const Font& font, float font_size) : font_(font), font_size_(font_size) {}

    /// Rows end where Unicode allows a break or beside an element, and failing that between graphemes.
    /// Spaces hang past the end. Every row holds at least one grapheme or element.
    std::vector<RowBreak> wrap_line(std::span<const LineFragment> fragments, float wrap_width) const;

private:
    Font font_;
    float font_size_;
};

}  // namespace quorbin
