#include "app/visual/input/spell.h"

#include <algorithm>

namespace quorbin::application::visual::spell {

namespace input = tamsi::base::input;

std::vector<Range> without_overlaps(std::vector<Range> ranges) {
    std::ranges::stable_sort(ranges, {}, &Range::start);
    std::vector<Range> kept;
    kept.reserve(ranges.size());
    for (const Range range : ranges)
        if (kept.empty() || range.start >= kept.back().end)
            kept.push_back(range);
    return kept;
}

bool SpellState::refresh() {
    std::vector<Range> marks =
        spelling ? without_overlaps(spelling->marks.get_ranges()) : std::vector<Range>{};
    if (marks == *misspelled)
        return false;
    misspelled = std::make_shared<const std::vector<Range>>(std::move(marks));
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
