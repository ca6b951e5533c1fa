#pragma once

#include "support/range.h"
#include "support/shared_string.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

/// Spelling in an input of any kind. The input only asks; the checker is the application's.
namespace quorbin::tamsi::base::input {

class InputBaseState;

class SpellChecker {
public:
    virtual ~SpellChecker() = default;

    /// Asked at most once for each version of a text, and only when the answer is needed.
    virtual std::vector<Range> misspelled_words(std::string_view text) = 0;
    /// The best first.
    virtual std::vector<SharedString> guesses(std::string_view word) = 0;
    /// Accepts `word` from now on.
    virtual void learn(std::string_view word) = 0;
    /// Whether the checker puts its own underlines on the input, as decorations, so that the input draws
    /// none. A checker that takes long over a text checks in the background and says so; its
    /// `misspelled_words` then gives what its decorations mark.
    virtual bool decorates() const { return false; }
};

/// An input's checker with its last answer.
struct Spelling {
    std::shared_ptr<SpellChecker> checker;
    mutable std::optional<uint64_t> checked_generation;
    mutable std::vector<Range> misspelled;
};

struct Misspelling {
    Range range;
    std::string word;
    std::vector<SharedString> guesses;
};

/// Null switches checking off.
void set_spell_checker(InputBaseState& state, std::shared_ptr<SpellChecker> checker);

/// In the checker's order, and good until the text changes. Masked text is never checked.
std::span<const Range> misspelled_words(const InputBaseState& state);
/// Those to underline: all but the word that is being typed, and none if the checker decorates.
std::vector<Range> misspellings_shown(const InputBaseState& state);

/// The misspelled word that holds `offset` or ends there.
std::optional<Misspelling> misspelling_at(const InputBaseState& state, size_t offset);
/// The one that the context menu was last opened on; if it never was, the one at the caret.
std::optional<Misspelling> misspelling_acted_on(const InputBaseState& state);

/// These two act on `misspelling_acted_on`.
void learn_spelling(InputBaseState& state);
void correct_spelling(InputBaseState& state, std::string_view replacement);

}  // namespace quorbin::tamsi::base::input
