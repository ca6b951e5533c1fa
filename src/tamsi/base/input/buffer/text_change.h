#pragma once

#include "support/line_shift.h"
#include "support/rope.h"
#include "support/text_point.h"
#include "tamsi/base/input/buffer/edit_shift.h"

#include <string>
#include <vector>

namespace quorbin::tamsi::base::input {

/// A replacement to be made.
struct TextEdit {
    Range range;
    std::string text;
};

using quorbin::InputEdit;

/// Describes `edit`, which turned `before` into `after`.
InputEdit replacement_input_edit(const Rope& before, const Rope& after, EditShift edit);

/// One replacement with the whole text as it was right after it.
struct EditRecord {
    InputEdit edit;
    Rope text;
};

/// Replacements that can all be told against one text.
struct EditBatch {
    Rope before;
    Rope after;
    /// Ranges of `before`: ascending, on character boundaries and without overlaps. Never empty.
    std::vector<EditShift> shifts;

    /// Where the new texts are in `after`.
    std::vector<Range> inserted_ranges() const;
    /// What each edit does to the lines, counted in the lines that the edits before it left.
    std::vector<LineShift> line_shifts() const;
    bool replaces_everything() const;
};

/// Everything that one edit, undo or redo did to the text, told in both ways.
struct TextChange {
    /// In order. Only undo and redo make more than one.
    std::vector<EditBatch> batches;
    /// In the order they were applied; each counts in the text that the one before left.
    std::vector<EditRecord> records;

    bool empty() const { return records.empty(); }
};

/// Applies replacements to a text one after the other, and gathers them into as few batches as it can.
class TextChangeBuilder {
public:
    explicit TextChangeBuilder(Rope& text) : text_(text), batch_{.before = text} {}

    /// `range` counts in the text as it is now, and lies on character boundaries.
    void replace(Range range, std::string_view replacement);
    TextChange finish() &&;

private:
    enum class Order { Unknown, Ascending, Descending };

    bool join_batch(EditShift edit);
    void close_batch();

    Rope& text_;
    TextChange change_;
    EditBatch batch_;
    Order order_ = Order::Unknown;
};

}  // namespace quorbin::tamsi::base::input
