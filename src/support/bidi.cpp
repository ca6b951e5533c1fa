/*
 * Finds the display order of UTF-8 text by giving ICU a UTF-16 copy and turning its answers back
 * into byte ranges. `Paragraphs` resolves the whole text once, and `visual_runs` then takes one
 * line at a time from that result. A table from UTF-16 units to byte offsets links the two
 * encodings. ASCII text without a right-to-left base skips ICU altogether.
 */
#include "support/bidi.h"

#include "support/ascii.h"
#include "support/utf8.h"
#include "support/verify.h"

#include <unicode/ubidi.h>

#include <span>

namespace quorbin::bidi {
namespace {

// The three isolate openers, U+2066 to U+2068, stand right before the closer, so a range test
// finds them.
constexpr char32_t first_isolate_opener = U'\u2066';
constexpr char32_t isolate_closer = U'\u2069';

/// The byte offset of each UTF-16 unit's character, and then the size of the text.
std::vector<size_t> unit_offsets(std::string_view text) {
    // For an "a", a two-byte Hebrew letter and a four-byte emoji, which takes two units, this
    // gives 0, 1, 3, 3, 7.
    std::vector<size_t> offsets;
    for (const utf8::Char c : utf8::chars(text))
        offsets.insert(offsets.end(), utf8::utf16_size(c.value), c.offset);
    // Lets a run that reaches the end of the text look up its end like any other.
    offsets.push_back(text.size());
    return offsets;
}

UBiDiLevel level_of(std::optional<Direction> base) {
    // Odd levels run right to left. The ICU default takes the first strong character's direction,
    // or left to right if there is none.
    return !base ? UBIDI_DEFAULT_LTR : base == Direction::RightToLeft ? 1 : 0;
}

/// The runs of `line`, a line of ICU's text whose units begin at `offsets`, from left to right.
std::vector<Run> runs_of(UBiDi* line, std::span<const size_t> offsets) {
    UErrorCode status = U_ZERO_ERROR;
    const int count = ubidi_countRuns(line, &status);
    VERIFY(U_SUCCESS(status));
    std::vector<Run> runs;
    runs.reserve(static_cast<size_t>(count));
    for (int index = 0; index < count; ++index) {
        int start = 0;
        int length = 0;
        const UBiDiDirection direction = ubidi_getVisualRun(line, index, &start, &length);
        // ICU counts units from the line's start, so `offsets` must begin there too; its values
        // are still bytes of the whole text.
        runs.push_back({{offsets[static_cast<size_t>(start)], offsets[static_cast<size_t>(start + length)]},
                        direction == UBIDI_RTL});
    }
    return runs;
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
        // `isolates` is the nesting depth, and letters count only at zero. A closer without an
        // opener leaves it at zero.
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
    return Paragraphs(line, base).visual_runs({0, line.size()});
}

struct Paragraphs::Resolved {
    std::u16string units;
    /// Those of `unit_offsets`.
    std::vector<size_t> offsets;
    // Kept for lines that must be resolved again on their own.
    UBiDiLevel level = 0;
    /// Over `units`, which must outlive it.
    icu::LocalUBiDiPointer paragraphs{ubidi_open()};

    /// The unit of the character at byte `offset`.
    int32_t unit_at(size_t offset) const {
        // The last entry is the text's size, so the end of the text maps to the number of units.
        // An offset within a character gives the next character's unit.
        return saturating_cast<int32_t>(std::ranges::lower_bound(offsets, offset) - offsets.begin());
    }
};

Paragraphs::Paragraphs(std::string_view text, std::optional<Direction> base) {
    // ASCII has no right-to-left letters, so only a right-to-left base could reorder it.
    if (text.empty() || (base != Direction::RightToLeft && ascii::is_ascii(text)))
        return;
    resolved_ = std::make_unique<Resolved>();
    Resolved& resolved = *resolved_;
    resolved.units = utf8::to_utf16(text);
    resolved.offsets = unit_offsets(text);
    resolved.level = level_of(base);
    UErrorCode status = U_ZERO_ERROR;
    // ICU keeps a pointer to the units and does not copy them. They live in the heap-allocated
    // `Resolved`, so moving a `Paragraphs` leaves them in place.
    ubidi_setPara(resolved.paragraphs.getAlias(), resolved.units.data(),
                  saturating_cast<int32_t>(resolved.units.size()), resolved.level, nullptr, &status);
    VERIFY(U_SUCCESS(status));
}

// Defaulted here because `unique_ptr` needs the complete `Resolved` to destroy it.
Paragraphs::Paragraphs(Paragraphs&&) noexcept = default;
Paragraphs& Paragraphs::operator=(Paragraphs&&) noexcept = default;
Paragraphs::~Paragraphs() = default;

std::vector<Run> Paragraphs::visual_runs(Range line) const {
    if (line.empty())
        return {};
    if (!resolved_)
        return {{.range = line}};
    const Resolved& resolved = *resolved_;
    const int32_t start = resolved.unit_at(line.start);
    const int32_t limit = resolved.unit_at(line.end);
    const std::span<const size_t> offsets = std::span(resolved.offsets).subspan(static_cast<size_t>(start));
    const icu::LocalUBiDiPointer own(ubidi_open());
    UErrorCode status = U_ZERO_ERROR;
    ubidi_setLine(resolved.paragraphs.getAlias(), start, limit, own.getAlias(), &status);
    // ICU refuses a line that crosses from one paragraph into another.
    if (status == U_ILLEGAL_ARGUMENT_ERROR) {
        // Over a paragraph's end: the line is a text of its own.
        status = U_ZERO_ERROR;
        ubidi_setPara(own.getAlias(), resolved.units.data() + start, limit - start, resolved.level, nullptr,
                      &status);
    }
    VERIFY(U_SUCCESS(status));
    return runs_of(own.getAlias(), offsets);
}

}  // namespace quorbin::bidi
