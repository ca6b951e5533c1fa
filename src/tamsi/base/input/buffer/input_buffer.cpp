/*
 * Changes the text of an input and everything that depends on it in one go. `apply` and `compose`
 * both pass through `replace_and_record`, which changes the rope and updates the change log, the
 * auto-closed pairs, the tokens and the history edit by edit; `replay` and `reset` do their own
 * replacing, as they must not record new steps. A composition keeps a history transaction open
 * from its first step until `unmark`, so each of the other ways to change the text also ends it.
 */
#include "tamsi/base/input/buffer/input_buffer.h"

#include "support/utf8.h"
#include "tamsi/base/input/buffer/rope_ext.h"

#include <algorithm>
#include <utility>

namespace quorbin::tamsi::base::input {

namespace {

bool has_line_break(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

std::vector<std::string> InputBuffer::selected_texts() const {
    std::vector<std::string> texts;
    for (const Range range : selections_.sorted_ranges()) {
        if (!range.empty())
            texts.push_back(text_.slice(range));
    }
    return texts;
}

size_t InputBuffer::cursor_boundary(size_t offset, Bias bias) const {
    offset = text_.clip_offset(offset, bias);
    // The clipped offset may still lie in a token. With one at 2..5, offset 3 becomes 2 or 5
    // according to `bias`.
    if (const auto* token = tokens_.splitting(offset))
        offset = bias == Bias::Left ? token->range.start : token->range.end;
    // With CR at 4 and LF at 5, offset 5 lies between them and becomes 4 or 6.
    if (splits_line_break(text_, offset))
        return bias == Bias::Left ? offset - 1 : offset + 1;
    return offset;
}

Range InputBuffer::normalize_token_range(Range range) const {
    const size_t start = text_.clip_offset(range.start, Bias::Left);
    return tokens_.normalize({start, range.empty() ? start : text_.clip_offset(range.end, Bias::Right)});
}

TextChange InputBuffer::apply(std::vector<TextEdit> edits, EditOptions options) {
    if (edits.empty())
        return {};
    // Must come first: the steps below need sorted, disjoint ranges that already cover whole
    // characters and tokens.
    edits = in_ascending_order(std::move(edits));
    // Taken before anything changes, since undo brings back these selections and auto-closed
    // pairs.
    auto before = context();
    if (!options.selections_before.empty())
        before.selections = std::move(options.selections_before);
    history_.begin_transaction(options.kind ? *options.kind : derive_kind(edits, options.origin),
                               std::move(before));

    auto change = replace_and_record(std::move(edits));
    // The pair's offsets count in the new text, so it is added only now; earlier, the edits would
    // have shifted it again.
    if (options.auto_closed_pair)
        auto_closed_pairs_.track(*options.auto_closed_pair);
    if (options.selections_after.empty())
        place_carets_after(change.batches.front());
    else
        selections_.replace_all(std::move(options.selections_after));
    selections_.merge_overlapping();

    // Closes the transaction opened above. One held by a composition is still open at this point,
    // and `unmark` closes it after this one.
    history_.commit_transaction(context());
    unmark();
    return change;
}

/// Also makes the ranges whole and disjoint. Of two insertions at one offset, the later one comes first.
std::vector<TextEdit> InputBuffer::in_ascending_order(std::vector<TextEdit> edits) const {
    NearbyReader text(text_);
    for (auto& edit : edits) {
        const size_t start = text.clip_offset(edit.range.start, Bias::Left);
        const size_t end = edit.range.empty() ? start : text.clip_offset(edit.range.end, Bias::Right);
        edit.range = tokens_.normalize({start, end});
    }
    // Reversing first lets the stable sort put the later of two equal ranges in front. Insertions
    // of "a" and then "b" at offset 3 thus leave "ba".
    std::ranges::reverse(edits);
    std::ranges::stable_sort(edits, {}, &TextEdit::range);

    std::vector<TextEdit> disjoint;
    disjoint.reserve(edits.size());
    for (auto& edit : edits) {
        const Range previous = disjoint.empty() ? Range{} : disjoint.back().range;
        // Take edits of 2..6 and 4..9. Without tokens the second shrinks to 6..9 and both texts go
        // in; with tokens in the input they become one edit of 2..9 that has the second's text.
        const bool collides =
            !disjoint.empty() && (edit.range.start < previous.end || edit.range == previous);
        // Two carets that were widened to the same token must not type twice.
        if (collides && !tokens_.empty())
            disjoint.back() = {previous.hull(edit.range), std::move(edit.text)};
        else
            disjoint.push_back({edit.range.clamped_to({previous.end, text_.size()}), std::move(edit.text)});
    }
    return disjoint;
}

EditKind InputBuffer::derive_kind(const std::vector<TextEdit>& edits, EditOrigin origin) const {
    auto is_insertion = [](const TextEdit& edit) {
        return edit.range.empty() && !edit.text.empty() && !has_line_break(edit.text);
    };
    const bool typed = origin == EditOrigin::Typed;
    // Several insertions count as typing only if the user typed them, as with many carets; a
    // single one counts whatever its origin.
    if ((typed || edits.size() == 1) && std::ranges::all_of(edits, is_insertion))
        return EditKind::Typing;

    // Relies on `apply` having returned early when there are no edits.
    const auto& [range, text] = edits.front();
    if (!typed || edits.size() > 1 || has_line_break(text))
        return EditKind::Other;
    // Typing over a selection replaces exactly that selection, so it merges like other typing.
    const Range selected = selections_.active_range();
    if (range == selected && !text.empty())
        return EditKind::Typing;

    // Input methods put an accent on a letter by replacing the character before the caret.
    const auto replaced = text_.char_before(range.end);
    // With the caret at 5 and "e" at 4..5, replacing 4..5 by "é" qualifies: the range ends at the
    // caret and is as long as the one character before it. Line breaks are excluded.
    const bool corrects = selected == Range::at(range.end) && replaced && *replaced != '\r' &&
                          *replaced != '\n' && utf8::encoded_size(*replaced) == range.size();
    return corrects ? EditKind::Typing : EditKind::Other;
}

/// Works from the last edit to the first, so that every range, and every point found before, is still right
/// when its turn comes.
TextChange InputBuffer::replace_and_record(std::vector<TextEdit> edits) {
    const std::vector<RangePoints> points = points_of(text_, edits);
    // What the edits take away, read before the builder changes the text.
    std::vector<std::string> removed;
    removed.reserve(edits.size());
    NearbyReader text(text_);
    for (const TextEdit& edit : edits)
        removed.push_back(text.slice(edit.range));
    TextChangeBuilder builder(text_);
    builder.reserve(edits.size());
    history_.reserve(edits.size());
    // The test reads `index` before lowering it, so the loop body still runs for 0 and the
    // unsigned value is not used after wrapping.
    for (size_t index = edits.size(); index-- > 0;) {
        TextEdit& edit = edits[index];
        // Holds the new length by value, because `edit.text` is moved away before
        // `tokens_.replace` uses the shift.
        const EditShift shift{edit.range, edit.text.size()};
        count_change(shift);
        builder.replace(edit.range, edit.text, points[index]);
        auto_closed_pairs_.adjust(shift);
        history_.record(
            {edit.range.start, std::move(removed[index]), std::move(edit.text), tokens_.replace(shift)});
    }
    return std::move(builder).finish();
}

void InputBuffer::count_change(EditShift shift) {
    // One number for each single replacement: the log drops all it holds when a generation is
    // skipped.
    ++text_generation_;
    changes_.record(text_generation_, shift);
}

void InputBuffer::place_carets_after(const EditBatch& batch) {
    const auto inserted = batch.inserted_ranges();
    auto caret_after = [&](size_t edit) { return cursor_boundary(inserted[edit].end); };

    std::vector<CursorSelection> carets;
    std::vector<bool> claimed(inserted.size());
    for (const auto& selection : selections_) {
        // The binary search needs the batch's shifts in ascending order of their old ranges.
        const auto match = std::ranges::lower_bound(batch.shifts, selection.range(), {}, &EditShift::range);
        const auto edit = size_t(match - batch.shifts.begin());
        // An edit gives its caret to one selection at most. A selection of 3..5 replaced by "xyz"
        // becomes a caret at 6.
        if (match != batch.shifts.end() && match->range == selection.range() && !claimed[edit]) {
            claimed[edit] = true;
            carets.push_back(selection.collapsed_to(caret_after(edit)));
        }
    }
    // Edits away from any selection get a fresh caret, so there is one caret for each edit before
    // overlapping ones merge.
    for (size_t edit = 0; edit < inserted.size(); ++edit) {
        if (!claimed[edit])
            carets.push_back(selections_.make(Range::at(caret_after(edit))));
    }
    selections_.replace_all(std::move(carets));
}

TextChange InputBuffer::compose(Range range, std::string_view text, std::optional<Range> selected) {
    selections_.remove_all_but_active();
    // Only the first step opens the transaction; later steps find a marked range and join it.
    if (!marked_range_)
        history_.begin_transaction(EditKind::Other, context());

    range = normalize_token_range(range);
    auto change = replace_and_record({{range, std::string(text)}});
    // Uses the widened start, where the text really went, and counts in bytes.
    marked_range_ = Range::sized(range.start, text.size());

    // For a text of 4 bytes, a selection of 2..9 is cut to 2..4, and no selection gives a caret at
    // 4.
    const Range within = selected.value_or(Range::at(text.size())).clamped_to({0, text.size()});
    auto& active = selections_.active_mut();
    active = active.collapsed_to(cursor_boundary(range.start + within.start));
    active.set_head(cursor_boundary(range.start + within.end));
    // Comes after the selection is placed, because `unmark` stores the present selections as the
    // state for redo.
    if (text.empty())
        unmark();
    return change;
}

void InputBuffer::unmark() {
    // Clears and tests in one step, so a second call does nothing and each transaction is
    // committed once.
    if (!std::exchange(marked_range_, std::nullopt))
        return;
    history_.commit_transaction(context());
    // Keeps typing that follows from merging into the composition's undo step.
    history_.break_transaction_coalescing();
}

TextChange InputBuffer::replay(HistoryDirection direction) {
    // Closes the open transaction first, so that undo can take back the composition as a whole
    // step.
    unmark();
    auto step = history_.take(direction);
    if (!step)
        return {};

    TextChangeBuilder builder(text_);
    for (const auto& change : step->changes) {
        count_change({change.old_range(), change.new_text.size()});
        builder.replace(change.old_range(), change.new_text);
        // Puts back the tokens recorded with the change; replacing the text alone would bring them
        // back as plain text.
        tokens_.replace({change.old_range(), change.new_text.size()}, change.tokens.added);
    }
    // The selections are told in the text with all the changes made.
    TextChange change = std::move(builder).finish();
    for (auto& selection : step->context.selections)
        selection.set_range(normalize_token_range(selection.range()));
    selections_.replace_all(std::move(step->context.selections));
    selections_.merge_overlapping();
    // Restored whole from the recorded context, which is why the loop above does not adjust them.
    auto_closed_pairs_ = std::move(step->context.auto_closed_pairs);
    return change;
}

TextChange InputBuffer::reset(InputContent content) {
    // Has to precede `clear`, as it commits to the history.
    unmark();
    history_.clear();
    auto_closed_pairs_ = {};
    tokens_ = InlineTokenStore(std::move(content.tokens));
    selections_.replace_all({selections_.active().collapsed_to(0)});
    // Reads the old length, so it must run before the builder replaces the text.
    count_change({{0, text_.size()}, content.text.size()});

    TextChangeBuilder builder(text_);
    builder.replace({0, text_.size()}, content.text);
    return std::move(builder).finish();
}

}  // namespace quorbin::tamsi::base::input
