#include "platform/text/line_wrapper.h"

#include "platform/text/text_system.h"
#include "platform/text/wrapping.h"
#include "support/segmentation.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>
#include <string>

namespace quorbin {

namespace {

constexpr std::size_t deepest_indent = 256;

}  // namespace

std::vector<RowBreak> LineWrapper::wrap_line(std::span<const LineFragment> fragments,
                                             float wrap_width) const {
    const auto advance = [this](char32_t character) {
        return text_system().advance(font_, font_size_, character);
    };
    std::string text;
    std::vector<WrapUnit> units;
    std::vector<std::size_t> indexes;  // For each unit, where it starts in the caller's bytes.
    std::size_t fragment_start = 0;
    for (const LineFragment& fragment : fragments) {
        if (fragment.is_element) {
            units.push_back({text.size(), fragment.width});
            indexes.push_back(fragment_start);
        }
        for (const Range grapheme : graphemes(fragment.content)) {
            units.push_back({text.size() + grapheme.start,
                             advance(utf8::decode(fragment.content, grapheme.start).value)});
            indexes.push_back(fragment_start + grapheme.start);
        }
        // Unicode lets a line break on either side of the stand-in, but not between it and closing
        // punctuation.
        text += fragment.is_element ? unicode::object_replacement : fragment.content;
        fragment_start += fragment.len;
    }

    const auto indent = static_cast<std::uint32_t>(std::min(text.find_first_not_of(' '), deepest_indent));
    std::vector<RowBreak> breaks;
    for (const std::size_t start :
         find_row_starts(text, units, wrap_width, advance(' ') * static_cast<float>(indent))) {
        const std::size_t index =
            indexes[std::ranges::lower_bound(units, start, {}, &WrapUnit::start) - units.begin()];
        // An element that stands for no bytes cannot have a row to itself.
        if (index > (breaks.empty() ? 0 : breaks.back().index) && index < fragment_start)
            breaks.push_back({index, indent});
    }
    return breaks;
}

}  // namespace quorbin
