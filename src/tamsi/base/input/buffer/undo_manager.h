#pragma once

#include "support/range.h"
#include "tamsi/base/input/buffer/auto_closed_pairs.h"
#include "tamsi/base/input/buffer/inline_tokens.h"
#include "tamsi/base/input/buffer/selections.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace quorbin::tamsi::base::input {

/// Consecutive edits of one kind make one undo step, however long the pauses. `Other` never merges.
enum class EditKind : uint8_t { Typing, DeleteBackward, DeleteForward, Other };

enum class HistoryDirection : uint8_t { Undo, Redo };

/// What it takes to undo and redo one replacement.
struct Change {
    size_t start = 0;
    std::string old_text;
    std::string new_text;
    TokenDelta tokens;

    /// In the text before the change.
    Range old_range() const { return {start, start + old_text.size()}; }
    /// In the text after it.
    Range new_range() const { return {start, start + new_text.size()}; }

    /// The change that takes this one back.
    Change inverted() const;
};

/// What undo and redo put back besides the text.
struct EditContext {
    std::vector<CursorSelection> selections;
    AutoClosedPairs auto_closed_pairs;
};

/// An undo or redo step, ready to be applied in order.
struct Replay {
    std::vector<Change> changes;
    EditContext context;
};

/// Groups changes into undo steps.
///
/// Changes are recorded inside a transaction. Transactions nest, and closing the outermost one makes a new
/// step or extends the last.
class UndoManager {
public:
    static constexpr size_t max_steps = 1000;
    static constexpr size_t max_merged_changes = 1000;

    /// `kind` and `before` count only for the outermost transaction.
    void begin_transaction(EditKind kind, EditContext before);
    /// A change that changes nothing is left out, and ends the run of merging edits.
    void record(Change change);
    /// Makes room in the open transaction for so many more changes, which a Replace All in a book would
    /// otherwise make room for again and again.
    void reserve(size_t changes);
    /// A transaction that leaves the text as it found it makes no step.
    void commit_transaction(EditContext after);

    /// Makes redo of the latest step restore `selections`, for callers that select after they edit.
    void record_selections_after_edit(std::vector<CursorSelection> selections);
    /// Makes the next edit start a new step.
    void break_transaction_coalescing() { may_merge_ = false; }

    bool can_undo() const { return !undo_stack_.empty(); }
    bool can_redo() const { return !redo_stack_.empty(); }

    /// Moves a step to the other stack and returns it. No transaction may be open.
    std::optional<Replay> take(HistoryDirection direction);

    /// Forgets every step, and what an open transaction has recorded so far.
    void clear();
    /// Nothing is recorded while disabled, and disabling clears the history.
    void set_enabled(bool enabled);

private:
    struct UndoTransaction {
        EditKind kind = EditKind::Other;
        std::vector<Change> changes;
        EditContext before;
        EditContext after;
        /// Typing grows a single change, so these count what was merged, not what is stored.
        size_t last_batch_size = 0;
        size_t total_changes = 0;
    };

    bool can_merge(const UndoTransaction& batch) const;
    void push_batch(UndoTransaction batch);

    std::deque<UndoTransaction> undo_stack_;
    std::deque<UndoTransaction> redo_stack_;
    UndoTransaction pending_;
    size_t depth_ = 0;
    bool enabled_ = true;
    bool may_merge_ = false;
};

}  // namespace quorbin::tamsi::base::input
