/*
 * Asks the application's checker for the misspelled words of an input and keeps the answer in the
 * input's state until the text generation changes. Drawing, lookup, learning and correcting all
 * start from that kept list, so an input that is masked or has no checker yields nothing to any of
 * them.
 */
#include "tamsi/base/input/features/spelling.h"

#include "tamsi/base/input/state.h"

#include <algorithm>

namespace quorbin::tamsi::base::input {

void set_spell_checker(InputBaseState& state, std::shared_ptr<SpellChecker> checker) {
    // Replacing the whole struct also drops the old checker's answer and its generation, so the
    // new checker is asked even if the text stays the same.
    state.spelling = {std::move(checker)};
    state.notify();
}

std::span<const Range> misspelled_words(const InputBaseState& state) {
    const auto& spelling = state.spelling;
    if (!spelling.checker || state.settings.masked)
        return {};
    if (spelling.checked_generation != state.text_generation()) {
        const auto& text = state.text();
        spelling.checked_generation = state.text_generation();
        spelling.misspelled = spelling.checker->misspelled_words(text.to_string());
        // The size test comes before the boundary test of the end, and what remains can be sliced
        // from the text.
        std::erase_if(spelling.misspelled, [&](Range word) {
            return word.empty() || word.end > text.size() || !text.is_boundary(word.start) ||
                   !text.is_boundary(word.end);
        });
    }
    return spelling.misspelled;
}

std::vector<Range> misspellings_shown(const InputBaseState& state) {
    if (state.spelling.checker && state.spelling.checker->decorates())
        return {};
    const auto words = misspelled_words(state);
    std::vector<Range> shown(words.begin(), words.end());
    if (state.selections().active().empty())
        std::erase_if(shown, [&](Range word) { return word.end == state.cursor(); });
    return shown;
}

std::optional<Misspelling> misspelling_at(const InputBaseState& state, size_t offset) {
    const auto words = misspelled_words(state);
    const auto found = std::ranges::find_if(words, [&](Range word) { return word.touches(offset); });
    if (found == words.end())
        return std::nullopt;
    const auto word = state.text().slice(*found);
    // The checker cannot be null here, since without one the list is empty and nothing is found.
    return Misspelling{*found, word, state.spelling.checker->guesses(word)};
}

std::optional<Misspelling> misspelling_acted_on(const InputBaseState& state) {
    return misspelling_at(state, state.context_offset.value_or(state.cursor()));
}

void learn_spelling(InputBaseState& state) {
    if (const auto misspelling = misspelling_acted_on(state)) {
        // Learning a word leaves the text generation as it is, so the old answer would still count
        // as current. Without this reset the learned word would stay marked until the next edit.
        state.spelling.checked_generation.reset();
        state.spelling.checker->learn(misspelling->word);
        state.notify();
    }
}

void correct_spelling(InputBaseState& state, std::string_view replacement) {
    if (const auto misspelling = misspelling_acted_on(state))
        state.change_text(TextReplacement::ranges({{misspelling->range, std::string(replacement)}}),
                          {.edit = {.kind = EditKind::Other}});
}

}  // namespace quorbin::tamsi::base::input
