/*
 * Moves selected text to and from the platform clipboard. Copy and cut share a helper whose answer
 * tells cut whether it may delete, so masked text is neither written out nor removed. Paste reads
 * an item and passes it to `insert_clipboard`, which either deals one line to each selection or
 * puts the whole text at all of them.
 */
#include "tamsi/base/input/commands/clipboard.h"

#include "platform/input/clipboard.h"
#include "platform/window/app.h"
#include "support/strings.h"
#include "tamsi/base/input/commands/editing.h"
#include "tamsi/base/input/layout/scroll.h"
#include "tamsi/base/input/state.h"

namespace quorbin::tamsi::base::input {

namespace {

/// Returns whether the selected text may leave the input.
bool copy_selections(const InputBaseState& state) {
    if (state.settings.masked || state.selections().all_empty())
        return false;
    app().write_clipboard(ClipboardItem::from_text(join(state.buffer().selected_texts(), "\n")));
    return true;
}

}  // namespace

Outcome copy(InputBaseState& state) {
    copy_selections(state);
    // A masked selection counts as handled although nothing was written, so the key does not
    // travel on.
    return state.selections().all_empty() ? Outcome::Propagate : Outcome::Handled;
}

void cut(InputBaseState& state) {
    state.unmark_text();
    if (copy_selections(state))
        state.change_text(TextReplacement::selections(""), {.edit = {.kind = EditKind::Other}});
}

void paste(InputBaseState& state) {
    if (const auto item = app().read_clipboard())
        insert_clipboard(state, *item);
}

void insert_clipboard(InputBaseState& state, const ClipboardItem& item) {
    const auto text = item.plain_text().value_or("");
    if (text.empty() || !state.is_editable())
        return;

    // Merged first, so that the lines are counted against the ranges that will really be replaced.
    state.buffer().selections().merge_overlapping();
    const auto ranges = state.selections().sorted_ranges();
    // For a single selection this stays empty and cannot match the count of 1, so the text goes in
    // whole. Three carets and three lines get one line each in text order; three carets and two
    // lines get both lines everywhere.
    const auto pasted_lines = ranges.size() > 1 ? lines(text) : std::vector<std::string_view>();
    if (pasted_lines.size() == ranges.size()) {
        std::vector<TextEdit> edits;
        edits.reserve(ranges.size());
        for (size_t i = 0; i < ranges.size(); ++i)
            edits.push_back({ranges[i], std::string(pasted_lines[i])});
        state.change_text(TextReplacement::ranges(std::move(edits)), {.edit = {.kind = EditKind::Other}});
    } else {
        state.change_text(TextReplacement::selections(with_line_break_at(state, ranges.front().start, text)),
                          {.edit = {.kind = EditKind::Other}});
    }
    scroll_to_with_padding(state, state.cursor());
}

}  // namespace quorbin::tamsi::base::input
