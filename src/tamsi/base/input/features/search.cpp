#include "tamsi/base/input/features/search.h"

#include "tamsi/base/input/geometry.h"
#include "tamsi/base/input/layout/scroll.h"
#include "tamsi/base/input/state.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace quorbin::tamsi::base::input {

namespace {

/// The matcher, up to date, if there is something to replace and that is allowed.
SearchMatcher* matcher_for_replacing(InputBaseState& state) {
    if (!is_replaceable(state))
        return nullptr;
    auto& matcher = state.search.matcher;
    matcher.update(state.text());
    matcher.complete();
    return matcher.matches().empty() ? nullptr : &matcher;
}

/// Edits the text, keeping the current match's place in the list, where other edits make the first match
/// after them the current one. Without `selections_after`, the caret goes after the new text.
void replace_keeping_current(InputBaseState& state, std::vector<TextEdit> edits,
                             std::vector<CursorSelection> selections_after = {}) {
    auto& matcher = state.search.matcher;
    const size_t current = matcher.current();
    state.change_text(TextReplacement::ranges(std::move(edits)),
                      {.edit = {.kind = EditKind::Other, .selections_after = std::move(selections_after)}});
    matcher.update(state.text());
    matcher.set_current(current);
}

/// Where `offset` is once every match has become `replacement_size` bytes: moved by what the matches before
/// it gained or lost, and at the end of the new text when it was inside a match. Every match is as long as
/// the query, since only ASCII letters fold.
size_t offset_after_replacing(const RangeList& matches, size_t replacement_size, size_t offset) {
    const size_t before = matches.first_starting_at_or_after(offset);
    if (before == 0)
        return offset;
    const Range last = matches[before - 1];
    const ptrdiff_t each = ptrdiff_t(replacement_size) - ptrdiff_t(last.size());
    return size_t(ptrdiff_t(std::max(offset, last.end)) + ptrdiff_t(before) * each);
}

/// The selections as the author left them, each end followed through the replacement of every match.
std::vector<CursorSelection> selections_after_replacing(const Selections& selections,
                                                        const RangeList& matches, size_t replacement_size) {
    auto moved = selections.list();
    for (auto& selection : moved) {
        selection.set_range({offset_after_replacing(matches, replacement_size, selection.start),
                             offset_after_replacing(matches, replacement_size, selection.end)});
        selection.preferred_column.reset();
    }
    return moved;
}

}  // namespace

bool is_replaceable(const InputBaseState& state) {
    return state.settings.replace_enabled && state.is_editable();
}

bool open_search(InputBaseState& state, SearchMode mode) {
    if (!state.settings.searchable)
        return false;
    auto& search = state.search;
    ++search.open_count;
    search.open = true;
    search.replace_mode = mode == SearchMode::Replace && is_replaceable(state);
    const auto selected = state.text().slice(state.selections().active_range());
    set_search_query(state, selected.empty() ? search.query() : selected, search.matcher.case_insensitive());
    return true;
}

void close_search(InputBaseState& state) {
    state.search.open = false;
    state.search.active = false;
    state.notify();
}

void set_search_query(InputBaseState& state, std::string_view query, bool case_insensitive) {
    auto& search = state.search;
    search.active = true;
    if (query == search.query() && case_insensitive == search.matcher.case_insensitive()) {
        search.matcher.update(state.text());
        search.anchor.reset();
    } else {
        search.anchor = state.selections().active_range().start;
        search.matcher.update_near(state.text(), query, case_insensitive, *search.anchor);
        if (const auto match = search.matcher.current_match())
            scroll_to_with_padding(state, match->end, ScrollLimit::EitherWay, CaretPadding::Rows);
    }
    search_rest(state);
    state.notify();
}

void search_rest(InputBaseState& state) {
    auto& search = state.search;
    if (!search.matcher.is_partial()) {
        search.rest = {};
        return;
    }
    search.rest = spawn([input = weak_from(&state), whole = search.matcher.whole_search()]() -> Task<> {
        RangeList found = co_await in_background([whole] { return whole.run(); });
        input.update([&](InputBaseState& state) {
            auto& matcher = state.search.matcher;
            const auto chosen = matcher.current_match();
            if (!matcher.finish(whole, std::move(found)))
                return;
            // The current match lay beyond the part searched first: it is shown now.
            if (const auto match = matcher.current_match(); match && match != chosen)
                scroll_to_with_padding(state, match->end, ScrollLimit::EitherWay, CaretPadding::Rows);
            state.notify();
        });
    });
}

bool replace_current_search_match(InputBaseState& state, std::string_view replacement) {
    auto* matcher = matcher_for_replacing(state);
    if (!matcher)
        return false;
    const Range match = *matcher->current_match();
    const bool wraps = match == matcher->matches().back();
    if (wraps)
        matcher->set_current(0);
    replace_keeping_current(state, {{match, std::string(replacement)}});

    const size_t next_end = matcher->current_match().value_or(Range::at(state.cursor())).end;
    if (wraps)
        scroll_to_with_padding(state, next_end);
    else
        scroll_to_with_padding(state, next_end, ScrollLimit::TowardsEnd, CaretPadding::Rows);
    return true;
}

size_t replace_all_search_matches(InputBaseState& state, std::string_view replacement_text) {
    const auto* matcher = matcher_for_replacing(state);
    if (!matcher)
        return 0;
    // A field would drop the line breaks and tabs from the new text anyway; the selections must count
    // without them.
    const std::string replacement = state.is_multi_line()
                                        ? std::string(replacement_text)
                                        : state.settings.rules.normalize_input(replacement_text);
    // One edit a match, in one step: the lines between them, and all that follows the text, stay as they
    // were, where a new text in place of the whole would be wrapped, coloured and read again from its start.
    // A field's rules judge its text as one edit.
    std::vector<TextEdit> edits;
    if (state.is_multi_line()) {
        edits.reserve(matcher->matches().size());
        for (const Range match : matcher->matches())
            edits.push_back({match, replacement});
    } else {
        const auto text = state.value();
        std::string replaced;
        size_t copied = 0;
        for (const Range match : matcher->matches()) {
            replaced.append(slice(text, {copied, match.start})).append(replacement);
            copied = match.end;
        }
        replaced.append(slice_from(text, copied));
        edits.push_back({{0, text.size()}, std::move(replaced)});
    }

    const size_t count = matcher->matches().size();
    auto selections = selections_after_replacing(state.selections(), matcher->matches(), replacement.size());
    replace_keeping_current(state, std::move(edits), std::move(selections));
    // This cannot move the view, which stays where the author was reading.
    scroll_to_with_padding(state, 0, ScrollLimit::TowardsEnd, CaretPadding::Rows);
    return count;
}

}  // namespace quorbin::tamsi::base::input
