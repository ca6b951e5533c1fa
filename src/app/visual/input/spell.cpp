#include "app/visual/input/spell.h"

#include "app/visual/editor/editor.h"
#include "app/workspace/language/spelling.h"
#include "latex/rules/balance.h"
#include "tamsi/base/input/state.h"

#include <algorithm>

namespace quorbin::application::visual::spell {

namespace input = tamsi::base::input;

std::vector<Range> without_overlaps(std::vector<Range> ranges) {
    // The marks mostly come in order already; sorting a book's thousands of them at every key cost more
    // than the rest of the refresh.
    if (!std::ranges::is_sorted(ranges, {}, &Range::start))
        std::ranges::stable_sort(ranges, {}, &Range::start);
    std::size_t kept = 0;
    for (const Range range : ranges)
        if (kept == 0 || range.start >= ranges[kept - 1].end)
            ranges[kept++] = range;
    ranges.resize(kept);
    return ranges;
}

bool SpellState::refresh() {
    const auto version = spelling ? spelling->marks.version() : std::nullopt;
    if (version == seen && (version || misspelled->empty()))
        return false;
    seen = version;
    std::vector<Range> marks =
        version ? without_overlaps(spelling->marks.get_ranges()) : std::vector<Range>{};
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    pairs.reserve(marks.size());
    for (const Range range : marks)
        pairs.emplace_back(range.start, range.end);
    misspelled = std::make_shared<const std::vector<Range>>(std::move(marks));
    layer = std::make_shared<const std::vector<std::pair<std::size_t, std::size_t>>>(std::move(pairs));
    return true;
}

bool is_whole(const Rope& text, Range range) {
    return range.start <= range.end && range.end <= text.size() && text.is_boundary(range.start) &&
           text.is_boundary(range.end);
}

std::vector<Range> without_word(std::span<const Range> ranges, const Rope& text, std::string_view word) {
    std::vector<Range> kept;
    for (const Range range : ranges)
        if (!is_whole(text, range) || text.slice(range) != word)
            kept.push_back(range);
    return kept;
}

std::optional<input::Misspelling> misspelling_at(const SpellState& state, const Rope& text,
                                                 std::size_t offset) {
    if (!state.spelling || !state.spelling->checker)
        return std::nullopt;
    const auto& marks = *state.misspelled;
    const auto found = std::ranges::find_if(
        marks, [&](Range range) { return range.start <= offset && offset <= range.end; });
    if (found == marks.end() || !is_whole(text, *found))
        return std::nullopt;
    input::Misspelling misspelling{*found, text.slice(*found), {}};
    misspelling.guesses = state.spelling->checker->guesses(misspelling.word);
    return misspelling;
}

bool still_holds(const input::Misspelling& misspelling, const Rope& text) {
    return is_whole(text, misspelling.range) && text.slice(misspelling.range) == misspelling.word;
}

}  // namespace quorbin::application::visual::spell

namespace quorbin::application::visual::editor {

void VisualEditor::set_spelling(std::optional<spell::Spelling> spelling) {
    spell.spelling = std::move(spelling);
    // Another collection counts its versions from the start.
    spell.seen.reset();
    sync_misspelled();
    notify();
}

void VisualEditor::sync_misspelled() {
    spell.refresh();
}

void VisualEditor::learn_spelling() {
    const auto misspelling = std::exchange(spell.misspelling, std::nullopt);
    if (!misspelling || !spell.spelling)
        return;
    spell.spelling->checker->learn(misspelling->word);
    // The marks of the word go at once, without waiting for the next check.
    const auto kept =
        spell::without_word(spell.spelling->marks.get_ranges(), source->text(), misspelling->word);
    std::vector<tamsi::base::input::TextDecoration> marks;
    marks.reserve(kept.size());
    for (const Range range : kept)
        marks.push_back({range, language::misspelling_style()});
    (void)spell.spelling->marks.set(std::move(marks));
}

void VisualEditor::correct_spelling(std::string_view replacement, Context& window) {
    if (!spell.misspelling || !spell::still_holds(*spell.misspelling, source->text()))
        return;
    const Range range = spell.misspelling->range;
    apply(latex::rules::balance::replace_balanced(projection, range.start, range.end, replacement), window);
}

}  // namespace quorbin::application::visual::editor
