#include "app/visual/input/spell.h"

#include "app/common/misspelling.h"
#include "app/visual/editor/editor.h"
#include "latex/rules/balance.h"
#include "support/saturating.h"
#include "tamsi/base/input/display/input_display.h"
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
        if (!range.empty() && (kept == 0 || range.start >= ranges[kept - 1].end))
            ranges[kept++] = range;
    ranges.resize(kept);
    return ranges;
}

namespace {

/// The marks in the source's text that end at `range.start` or after it and start no later than `range.end`,
/// in the order of their starts; none when the collection is gone.
std::optional<std::vector<Range>> marks_around(const input::InputBaseState& source,
                                               const input::TextDecorationCollection& marks, Range range) {
    const auto& collections = source.display().decorations.text;
    if (!collections.version(marks.id))
        return std::nullopt;
    // One that ends where the range starts may be one that an edit cut short there.
    const Range wanted{saturating_sub(range.start, 1), range.end + 1};
    const auto layer = collections.intersecting_in(marks.id, std::span(&wanted, 1));
    std::vector<Range> found;
    found.reserve(layer.size());
    for (const input::TextDecoration& mark : layer)
        found.push_back(mark.range);
    std::ranges::stable_sort(found, {}, &Range::start);
    return found;
}

enum class Followed { Failed, Unchanged, Moved };

/// Moves `marks` through `change`, reading again from the source those that it reaches: from one that ends
/// where it starts to one that starts where it ends. `marks` stay as they were when it fails, because the
/// collection is gone or a mark read again meets another, and when the change leaves every mark in place.
Followed follow_change(RangeList& marks, const input::InputBaseState& source,
                       const input::TextDecorationCollection& collection, const input::EditShift& change) {
    const auto around = marks_around(source, collection, Range::sized(change.range.start, change.new_length));
    if (!around)
        return Followed::Failed;
    const Range replaced{saturating_sub(change.range.start, 1), change.range.end + 1};
    const std::size_t kept = marks.first_ending_after(replaced.start);
    const std::size_t moved = marks.first_starting_at_or_after(replaced.end);
    // The marks kept and moved were apart already: only those read again can meet.
    std::size_t end = kept > 0 ? marks[kept - 1].end : 0;
    for (const Range mark : *around) {
        if (mark.empty() || mark.start < end)
            return Followed::Failed;
        end = mark.end;
    }
    if (moved < marks.size() && marks[moved].shifted(change.delta()).start < end)
        return Followed::Failed;
    if ((moved == marks.size() || change.delta() == 0) &&
        std::ranges::equal(marks.slice({kept, std::max(kept, moved)}), *around))
        return Followed::Unchanged;
    marks.replace(replaced, replaced.size() - change.range.size() + change.new_length, *around);
    return Followed::Moved;
}

/// One replacement of the text that covers every change of the marks since they were read at `read`: the
/// edits of the text, and what the lists set since then replaced. None when either is no longer known.
std::optional<input::EditShift> changed_since(const input::InputBaseState& source,
                                              const input::TextDecorationCollection& marks,
                                              std::pair<std::uint64_t, std::uint64_t> read) {
    const auto edited = source.buffer().changed_since(read.first);
    const auto replaced = source.display().decorations.text.replaced_since(marks.id, read.second);
    if (!edited || !replaced)
        return std::nullopt;
    if (!*replaced)
        return edited;
    const Range set = **replaced;
    if (edited->range.empty() && edited->new_length == 0)
        return input::EditShift{set, set.size()};
    // In the present text: what the edits wrote and what the lists replaced.
    const Range now = Range::sized(edited->range.start, edited->new_length).hull(set);
    return input::EditShift{{now.start, offset_by(now.end, -edited->delta())}, now.size()};
}

}  // namespace

bool SpellState::refresh() {
    const auto version = spelling ? spelling->marks.version() : std::nullopt;
    if (version == seen && (version || misspelled.empty()))
        return false;
    seen = version;
    const auto last = std::exchange(read_at, std::nullopt);
    const auto source = version ? spelling->marks.editor.upgrade() : Entity<input::InputBaseState>();
    if (!source) {
        const bool had = !misspelled.empty();
        misspelled = {};
        return had;
    }
    const auto now = std::pair(source->text_generation(), *version);
    // The marks that end before the edits and the lists' replacements kept their places, and those that
    // start after them moved with the text.
    const auto change = last ? changed_since(*source, spelling->marks, *last) : std::nullopt;
    if (const Followed followed =
            change ? follow_change(misspelled, *source, spelling->marks, *change) : Followed::Failed;
        followed != Followed::Failed) {
        read_at = now;
        return followed == Followed::Moved;
    }
    auto marks = spelling->marks.get_ranges();
    const std::size_t given = marks.size();
    marks = without_overlaps(std::move(marks));
    // Marks that overlap are read whole again after each change, since moving them can change which of
    // them the list keeps.
    if (given == marks.size())
        read_at = now;
    // A check that finds the words it found before keeps the list that the rows hold.
    if (misspelled.size() == marks.size() && std::ranges::equal(misspelled, marks))
        return false;
    misspelled = RangeList(marks);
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
    const RangeList& marks = state.misspelled;
    const std::size_t index = marks.first_ending_at_or_after(offset);
    if (index == marks.size() || marks[index].start > offset || !is_whole(text, marks[index]))
        return std::nullopt;
    const Range found = marks[index];
    input::Misspelling misspelling{found, text.slice(found), {}};
    misspelling.guesses = state.spelling->checker->guesses(misspelling.word);
    return misspelling;
}

bool still_holds(const input::Misspelling& misspelling, const Rope& text) {
    return is_whole(text, misspelling.range) && text.slice(misspelling.range) == misspelling.word;
}

}  // namespace quorbin::application::visual::spell

namespace quorbin::application::visual::editor {

void VisualEditor::set_spelling(std::optional<spell::Spelling> spelling) {
    spell->spelling = std::move(spelling);
    // Another collection counts its versions from the start.
    spell->seen.reset();
    spell->read_at.reset();
    sync_misspelled();
    notify();
}

void VisualEditor::sync_misspelled() {
    spell->refresh();
}

void VisualEditor::learn_spelling() {
    const auto misspelling = std::exchange(spell->misspelling, std::nullopt);
    if (!misspelling || !spell->spelling)
        return;
    spell->spelling->checker->learn(misspelling->word);
    // The marks of the word go at once, without waiting for the next check.
    const auto kept =
        spell::without_word(spell->spelling->marks.get_ranges(), source->text(), misspelling->word);
    std::vector<tamsi::base::input::TextDecoration> marks;
    marks.reserve(kept.size());
    for (const Range range : kept)
        marks.push_back({range, misspelling_style()});
    (void)spell->spelling->marks.set(std::move(marks));
}

void VisualEditor::correct_spelling(std::string_view replacement, Context& window) {
    if (!spell->misspelling || !spell::still_holds(*spell->misspelling, source->text()))
        return;
    const Range range = spell->misspelling->range;
    apply(latex::rules::balance::replace_balanced(projection, range.start, range.end, replacement), window);
}

}  // namespace quorbin::application::visual::editor
