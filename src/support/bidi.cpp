#include "support/bidi.h"

#include "support/ascii.h"
#include "support/utf8.h"
#include "support/verify.h"

#include <unicode/ubidi.h>

namespace quorbin::bidi {
namespace {

constexpr char32_t first_isolate_opener = U'\u2066';
constexpr char32_t isolate_closer = U'\u2069';

/// The byte offset of each UTF-16 unit's character, and then the size of the text.
std::vector<size_t> unit_offsets(std::string_view text) {
    std::vector<size_t> offsets;
    for (const utf8::Char c : utf8::chars(text))
        offsets.insert(offsets.end(), utf8::utf16_size(c.value), c.offset);
    offsets.push_back(text.size());
    return offsets;
}

}  // namespace

bool is_nonspacing_mark(char32_t c) {
    return u_charDirection(c) == U_DIR_NON_SPACING_MARK;
}

std::optional<Direction> strong_direction(char32_t c) {
    switch (u_charDirection(c)) {
    case U_LEFT_TO_RIGHT: return Direction::LeftToRight;
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC: return Direction::RightToLeft;
    default: return std::nullopt;
    }
}

std::optional<Direction> first_strong_direction(std::string_view text) {
    size_t isolates = 0;
    for (const utf8::Char c : utf8::chars(text)) {
        if (c.value == isolate_closer)
            isolates = saturating_sub(isolates, 1);
        else if (c.value >= first_isolate_opener && c.value < isolate_closer)
            ++isolates;
        else if (const auto direction = strong_direction(c.value); direction && isolates == 0)
            return direction;
    }
    return std::nullopt;
}

std::vector<Run> visual_runs(std::string_view line, std::optional<Direction> base) {
    if (line.empty())
        return {};
    if (base != Direction::RightToLeft && ascii::is_ascii(line))
        return {{.range = {0, line.size()}}};

    const std::u16string units = utf8::to_utf16(line);
    const UBiDiLevel level = !base ? UBIDI_DEFAULT_LTR : base == Direction::RightToLeft ? 1 : 0;
    const icu::LocalUBiDiPointer paragraph(ubidi_open());
    UErrorCode status = U_ZERO_ERROR;
    ubidi_setPara(paragraph.getAlias(), units.data(), saturating_cast<int32_t>(units.size()), level, nullptr,
                  &status);
    const int count = ubidi_countRuns(paragraph.getAlias(), &status);
    VERIFY(U_SUCCESS(status));

    const std::vector<size_t> offsets = unit_offsets(line);
    std::vector<Run> runs;
    for (int index = 0; index < count; ++index) {
        int start = 0;
        int length = 0;
        const UBiDiDirection direction = ubidi_getVisualRun(paragraph.getAlias(), index, &start, &length);
        runs.push_back({{offsets[start], offsets[start + length]}, direction == UBIDI_RTL});
    }
    return runs;
}

}  // namespace quorbin::bidi
