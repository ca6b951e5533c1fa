#pragma once

#include "support/range.h"
#include "support/range_list.h"
#include "support/rope.h"
#include "tamsi/base/input/display/decoration_handles.h"
#include "tamsi/base/input/features/spelling.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

// Spelling in the visual editor. The workspace's check marks misspelled words in the source editor's state,
// and the marks move with every edit; the visual editor underlines the same words, offers the checker's
// guesses in its context menu, and corrects or learns the word chosen there.

namespace quorbin::application::visual::spell {

/// The checker and the marks of the open file, as the source editor has them.
struct Spelling {
    std::shared_ptr<tamsi::base::input::SpellChecker> checker;
    tamsi::base::input::TextDecorationCollection marks;
};

struct SpellState {
    /// The word under the last context-menu press.
    std::optional<tamsi::base::input::Misspelling> misspelling;
    /// The marks in source order without overlaps; a new list only when they change, so that a row that
    /// holds the old one can tell (`RangeList::is_same`).
    RangeList misspelled;
    /// None while spelling is off.
    std::optional<Spelling> spelling;
    /// The version of the marks that `misspelled` holds.
    std::optional<std::uint64_t> seen;
    /// Where `misspelled` was read whole or brought up to date: the text's generation and the version of
    /// the marks then. None when the marks overlapped, since moving them can change which of them the list
    /// keeps.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> read_at;

    /// Takes the current marks unless their version is the one seen; whether the list changed. It reads
    /// again just the marks that the edits and the lists set since the last time reach, and moves the rest
    /// of the list.
    bool refresh();
};

/// The ranges by their start, each kept only when it is not empty and starts at or after the end of the last
/// one kept.
std::vector<Range> without_overlaps(std::vector<Range> ranges);

/// The marks that stay once `word` is learned: all but those whose text is exactly the word.
std::vector<Range> without_word(std::span<const Range> ranges, const Rope& text, std::string_view word);

/// Whether `range` lies in the text on character boundaries.
bool is_whole(const Rope& text, Range range);

/// The misspelled word that holds `offset` or ends or starts there, with its guesses; none when the marks
/// are out of step with the text.
std::optional<tamsi::base::input::Misspelling> misspelling_at(const SpellState& state, const Rope& text,
                                                              std::size_t offset);

/// Whether the source still holds the word where the menu found it.
bool still_holds(const tamsi::base::input::Misspelling& misspelling, const Rope& text);

}  // namespace quorbin::application::visual::spell
