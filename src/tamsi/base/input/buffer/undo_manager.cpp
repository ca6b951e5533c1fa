#include "tamsi/base/input/buffer/undo_manager.h"

#include "support/verify.h"

#include <algorithm>
#include <span>
#include <utility>

namespace quorbin::tamsi::base::input {

namespace {

/// Whether each change rewrites just what the one before wrote, and the last puts the first text back:
/// a composition that was cancelled, say.
bool cancels_out(std::span<const Change> changes) {
    for (size_t i = 0; i < changes.size(); ++i) {
        if (!changes[i].tokens.empty() || (i > 0 && changes[i - 1].new_range() != changes[i].old_range()))
            return false;
    }
    return changes.empty() || changes.front().old_text == changes.back().new_text;
}

/// Whether `next` carries on where `previous` stopped. `written` is where the new text of `previous` is now.
bool continues(EditKind kind, const Change& previous, Range written, const Change& next) {
    if (!previous.tokens.empty() || !next.tokens.empty())
        return false;
    const Range replaced = next.old_range();
    const bool both_delete = previous.new_text.empty() && next.new_text.empty();
    switch (kind) {
    // A typed line break ends the run; text that a run began with, such as a letter that opened a new
    // paragraph with the line break after it, does not.
    case EditKind::Typing:
        return next.new_text.find_first_of("\r\n") == std::string::npos && written.contains(replaced);
    case EditKind::DeleteBackward: return both_delete && replaced.end == written.start;
    case EditKind::DeleteForward: return both_delete && replaced.start == written.start;
    case EditKind::Other: break;
    }
    return false;
}

}  // namespace

Change Change::inverted() const {
    return {start, new_text, old_text, {.removed = tokens.added, .added = tokens.removed}};
}

void UndoManager::begin_transaction(EditKind kind, EditContext before) {
    if (depth_++ == 0)
        pending_ = {.kind = kind, .before = std::move(before)};
}

void UndoManager::record(Change change) {
    VERIFY(depth_ > 0);
    if (!enabled_)
        return;
    if (cancels_out({&change, 1}))
        break_transaction_coalescing();
    else
        pending_.changes.push_back(std::move(change));
}

void UndoManager::reserve(size_t changes) {
    // One at a time, as typing records them, the vector grows as it would by itself.
    if (enabled_ && depth_ > 0 && changes > 1)
        pending_.changes.reserve(pending_.changes.size() + changes);
}

void UndoManager::commit_transaction(EditContext after) {
    VERIFY(depth_ > 0);
    if (--depth_ > 0)
        return;
    auto batch = std::exchange(pending_, {});
    if (cancels_out(batch.changes))
        return;
    batch.after = std::move(after);
    batch.last_batch_size = batch.total_changes = batch.changes.size();
    push_batch(std::move(batch));
}

bool UndoManager::can_merge(const UndoTransaction& batch) const {
    if (!may_merge_ || undo_stack_.empty())
        return false;
    const auto& top = undo_stack_.back();
    const size_t count = batch.changes.size();
    if (top.kind != batch.kind || top.last_batch_size != count ||
        top.total_changes + count > max_merged_changes)
        return false;

    // A batch runs from the last caret to the first, so each change was moved by those recorded after it.
    const auto previous = std::span(top.changes).last(count);
    ptrdiff_t moved = 0;
    for (size_t i = count; i-- > 0;) {
        if (!continues(batch.kind, previous[i], previous[i].new_range().shifted(moved), batch.changes[i]))
            return false;
        moved += EditShift{previous[i].old_range(), previous[i].new_text.size()}.delta();
    }
    return true;
}

void UndoManager::push_batch(UndoTransaction batch) {
    redo_stack_.clear();
    if (!can_merge(batch)) {
        if (undo_stack_.size() == max_steps)
            undo_stack_.pop_front();
        undo_stack_.push_back(std::move(batch));
        may_merge_ = true;
        return;
    }

    auto& top = undo_stack_.back();
    top.total_changes += batch.changes.size();
    top.after = std::move(batch.after);
    if (batch.kind == EditKind::Typing && batch.changes.size() == 1) {
        auto& run = top.changes.back();
        const auto& typed = batch.changes.front();
        run.new_text.replace(typed.start - run.start, typed.old_text.size(), typed.new_text);
    } else {
        std::ranges::move(batch.changes, std::back_inserter(top.changes));
    }
}

void UndoManager::record_selections_after_edit(std::vector<CursorSelection> selections) {
    if (depth_ == 0 && can_undo())
        undo_stack_.back().after.selections = std::move(selections);
}

std::optional<Replay> UndoManager::take(HistoryDirection direction) {
    VERIFY(depth_ == 0);
    const bool undo = direction == HistoryDirection::Undo;
    auto& from = undo ? undo_stack_ : redo_stack_;
    auto& to = undo ? redo_stack_ : undo_stack_;
    if (from.empty())
        return std::nullopt;
    const auto& step = to.emplace_back(std::move(from.back()));
    from.pop_back();
    break_transaction_coalescing();

    if (!undo)
        return Replay{step.changes, step.after};
    Replay replay{.context = step.before};
    std::transform(step.changes.rbegin(), step.changes.rend(), std::back_inserter(replay.changes),
                   [](const Change& change) { return change.inverted(); });
    return replay;
}

void UndoManager::clear() {
    undo_stack_.clear();
    redo_stack_.clear();
    pending_.changes.clear();
}

void UndoManager::set_enabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled)
        clear();
}

}  // namespace quorbin::tamsi::base::input
