#pragma once

#include "support/rope.h"
#include "tamsi/base/input/buffer/auto_closed_pairs.h"
#include "tamsi/base/input/buffer/change_log.h"
#include "tamsi/base/input/buffer/inline_tokens.h"
#include "tamsi/base/input/buffer/selections.h"
#include "tamsi/base/input/buffer/text_change.h"
#include "tamsi/base/input/buffer/undo_manager.h"

#include <optional>
#include <string>
#include <vector>

namespace quorbin::tamsi::base::input {

/// Only typed text closes brackets, steps over closers and triggers completion. Edits of the program are
/// silent.
enum class EditOrigin : uint8_t { Typed, Program };

struct EditOptions {
    EditOrigin origin = EditOrigin::Program;
    /// How the edit merges in the history. Worked out from the edit if absent.
    std::optional<EditKind> kind;
    /// The selections for undo to restore, if not the present ones.
    std::vector<CursorSelection> selections_before;
    /// The selections to leave, if not a caret after each new text.
    std::vector<CursorSelection> selections_after;
    /// A pair that the edit inserts, as it lies in the new text.
    std::optional<AutoClosedPair> auto_closed_pair;
};

/// The text of an input with all that an edit must keep in step with it: selections, inline tokens,
/// auto-closed pairs, the composition and the history. It knows nothing of windows, rows or pixels.
///
/// Each change of the text is returned as a `TextChange`, which the owner hands on to whatever shows the
/// text.
class InputBuffer {
public:
    const Rope& text() const { return text_; }
    /// Grows with every change of the text.
    uint64_t text_generation() const { return text_generation_; }
    /// One replacement that covers every change of the text since it was at `generation`, its range in the
    /// text as it was then; empty when nothing changed. None when that was too many edits ago.
    std::optional<EditShift> changed_since(uint64_t generation) const {
        return changes_.since(generation, text_generation_);
    }

    const Selections& selections() const { return selections_; }
    Selections& selections() { return selections_; }
    const UndoManager& history() const { return history_; }
    UndoManager& history() { return history_; }
    const InlineTokenStore& tokens() const { return tokens_; }
    const AutoClosedPairs& auto_closed_pairs() const { return auto_closed_pairs_; }

    /// The text that an input method is composing.
    std::optional<Range> marked_range() const { return marked_range_; }
    /// The head of the active selection; while composing, the end of the marked text.
    size_t cursor() const { return marked_range_ ? marked_range_->end : selections_.active().head(); }
    /// The texts of the selections that are not empty, in text order.
    std::vector<std::string> selected_texts() const;

    /// The nearest place in the direction of `bias` where a caret may stand: not inside a character or a
    /// token, nor between CR and LF.
    size_t cursor_boundary(size_t offset, Bias bias = Bias::Left) const;
    /// `range` within the text, widened to whole characters and tokens. A reversed one is empty.
    Range normalize_token_range(Range range) const;

    /// Applies `edits`, whose ranges all count in the present text, as one undo step, and ends a composition.
    /// They may come in any order; where two overlap, the text goes once. A selection that is the range of an
    /// edit becomes the caret after its new text, and the other selections go.
    TextChange apply(std::vector<TextEdit> edits, EditOptions options = {});

    /// One step of a composition: replaces `range` by `text`, marks it and selects `selected` within it. All
    /// steps up to the end of the composition make one undo step. An empty `text` ends it.
    TextChange compose(Range range, std::string_view text, std::optional<Range> selected);
    /// Ends a composition, keeping its text.
    void unmark();

    /// Undoes or redoes one step, after ending a composition. Empty if there is no such step.
    TextChange replay(HistoryDirection direction);

    /// Starts over with `content`, a caret at the start and no history.
    TextChange reset(InputContent content);

private:
    EditContext context() const { return {selections_.list(), auto_closed_pairs_}; }
    std::vector<TextEdit> in_ascending_order(std::vector<TextEdit> edits) const;
    EditKind derive_kind(const std::vector<TextEdit>& edits, EditOrigin origin) const;
    TextChange replace_and_record(std::vector<TextEdit> edits);
    void place_carets_after(const EditBatch& batch);
    /// Each change of the text goes through this, just before it is made.
    void count_change(EditShift shift);

    Rope text_;
    uint64_t text_generation_ = 0;
    ChangeLog changes_;
    Selections selections_;
    UndoManager history_;
    InlineTokenStore tokens_;
    AutoClosedPairs auto_closed_pairs_;
    /// While present, the composition holds a transaction of the history open.
    std::optional<Range> marked_range_;
};

}  // namespace quorbin::tamsi::base::input
