#pragma once

#include "support/range.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

/// The Unicode bidirectional algorithm (UAX #9).
namespace quorbin::bidi {

enum class Direction { LeftToRight, RightToLeft };

/// The bidirectional class NSM: an accent or a vowel sign that takes the direction of its letter.
bool is_nonspacing_mark(char32_t c);
/// The direction of a letter. Digits, spaces and punctuation have none.
std::optional<Direction> strong_direction(char32_t c);
/// That of the first character that has one, outside any isolate.
std::optional<Direction> first_strong_direction(std::string_view text);

/// Bytes that are laid out in one direction.
struct Run {
    Range range;
    bool rtl = false;

    bool operator==(const Run&) const = default;
};

/// The runs of one line from left to right. Without a `base`, the first strong character decides it.
std::vector<Run> visual_runs(std::string_view line, std::optional<Direction> base = std::nullopt);

/// A text of one or more paragraphs, whose levels are resolved over each paragraph as a whole, so that the
/// lines it wraps into are ordered as the paragraph reads and not as each line would alone: an address broken
/// after its "http://" keeps the "://" with the letters around it, where a line read alone would give those
/// neutrals, at its end, to a right-to-left paragraph. Line feeds end paragraphs.
class Paragraphs {
public:
    /// Without a `base`, each paragraph's first strong character decides it.
    explicit Paragraphs(std::string_view text, std::optional<Direction> base = std::nullopt);
    Paragraphs(Paragraphs&&) noexcept;
    Paragraphs& operator=(Paragraphs&&) noexcept;
    ~Paragraphs();

    /// The runs of the line `line`, from left to right, in offsets of the whole text. The blanks at the
    /// line's end take the paragraph's direction. A line that runs over a line feed into the next paragraph
    /// is read alone.
    std::vector<Run> visual_runs(Range line) const;

private:
    struct Resolved;

    /// Null where the text needs no reordering.
    std::unique_ptr<Resolved> resolved_;
};

}  // namespace quorbin::bidi
