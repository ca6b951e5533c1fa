#pragma once

#include "support/line_shift.h"
#include "support/rope.h"
#include "support/text_point.h"
#include "tamsi/base/input/buffer/edit_shift.h"

#include <optional>
#include <span>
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

/// Where a range starts and ends, as points.
struct RangePoints {
    TextPoint start;
    TextPoint end;

    bool operator==(const RangePoints&) const = default;
};

/// Where each edit of a batch lies: what it replaced in the text before, and its new text in the text after.
struct BatchPoints {
    std::vector<RangePoints> replaced;
    std::vector<RangePoints> inserted;

    bool operator==(const BatchPoints&) const = default;
};

/// Replacements that can all be told against one text.
struct EditBatch {
    Rope before;
    Rope after;
    /// Ranges of `before`: ascending, on character boundaries and without overlaps. Never empty.
    std::vector<EditShift> shifts;
    /// What `points()` gives, where the maker of the batch knew it without a walk.
    std::optional<BatchPoints> known_points;

    /// Where the new texts are in `after`.
    std::vector<Range> inserted_ranges() const;
    /// The known points, or else found in two walks, one over each text.
    BatchPoints points() const;
    /// What each edit does to the lines, counted in the lines that the edits before it left.
    std::vector<LineShift> line_shifts() const { return line_shifts(points()); }
    /// The same, from the batch's `points()`.
    std::vector<LineShift> line_shifts(const BatchPoints& points) const;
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

/// The points of `ranges` in one walk over `text`, where they ascend without overlaps; an end that lies
/// behind the walk is looked up alone.
std::vector<RangePoints> points_of(const Rope& text, std::span<const Range> ranges);
/// The same for the ranges of `edits`. Made from the last to the first, each edit leaves the points of those
/// before it as they were.
std::vector<RangePoints> points_of(const Rope& text, std::span<const TextEdit> edits);

/// Applies replacements to a text one after the other, and gathers them into as few batches as it can.
class TextChangeBuilder {
public:
    explicit TextChangeBuilder(Rope& text) : text_(text), batch_{.before = text} {}

    /// `range` counts in the text as it is now, and lies on character boundaries.
    void replace(Range range, std::string_view replacement);
    /// The same, where `points` are those of `range` in the text as it is now, as `points_of` finds them for
    /// many edits at once.
    void replace(Range range, std::string_view replacement, RangePoints points);
    TextChange finish() &&;

private:
    enum class Order { Unknown, Ascending, Descending };

    /// Where an edit lay in the text as it was just before it was made.
    struct MadeAt {
        RangePoints replaced;
        TextPoint new_end;
    };

    bool join_batch(EditShift edit);
    void close_batch();

    Rope& text_;
    TextChange change_;
    EditBatch batch_;
    Order order_ = Order::Unknown;
    /// One for each edit of the open batch, in the order they were made.
    std::vector<MadeAt> made_at_;
};

}  // namespace quorbin::tamsi::base::input
