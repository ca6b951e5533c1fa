#pragma once

#include "support/line_shift.h"
#include "support/rope.h"
#include "support/text_point.h"
#include "tamsi/base/input/buffer/edit_shift.h"

#include <memory>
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

/// One replacement, with the whole text as it was right after it.
///
/// The records of one batch share the texts before and after the batch: the text after an edit in the
/// middle of a batch is the start of one of them followed by the end of the other, so that a batch of a
/// thousand edits keeps two texts, not a thousand. Reading its bytes or its size costs what it costs in a
/// rope; only `text()` of such a record puts a new rope together.
class EditRecord {
public:
    EditRecord() = default;
    /// An edit that left `text`.
    EditRecord(InputEdit edit, Rope text);

    InputEdit edit;

    /// The whole text right after the edit. The last edit of a batch, and an edit alone, give the text that
    /// they left at once; any other copies the bytes that its two texts do not share.
    Rope text() const;
    size_t text_size() const { return head_ + tail().size() - tail_from_; }
    /// Bytes of that text, `range` clamped to it.
    std::string slice(Range range) const;
    /// What the edit wrote.
    std::string inserted() const { return slice({edit.start, edit.new_end}); }

private:
    friend class TextChangeBuilder;

    /// The texts before and after a batch.
    struct Texts {
        Rope before;
        Rope after;
    };

    const Rope& head() const;
    const Rope& tail() const;

    /// None only in a record made empty.
    std::shared_ptr<const Texts> texts_;
    /// The text is the first `head_` bytes of `head()`, then `tail()` from `tail_from_` on.
    size_t head_ = 0;
    size_t tail_from_ = 0;
    bool head_is_after_ = false;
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
///
/// The edits of a batch made from the last to the first wait to be made in the text together, when one does
/// not go before them or the batch closes: until then the text that the builder was given reads as it did
/// before them, which for what lies before the last of them is what they left.
class TextChangeBuilder {
public:
    explicit TextChangeBuilder(Rope& text) : text_(text), batch_{.before = text} {}

    /// The text with all the edits so far made in it.
    const Rope& text() {
        make_waiting();
        return text_;
    }

    /// Makes room for so many edits, which a Replace All in a book would otherwise make room for again and
    /// again.
    void reserve(size_t edits);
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

    /// Whether an edit of `range` comes before every edit of the open batch, so that it can wait to be made
    /// with them.
    bool descends(Range range) const;
    /// Makes the edits that wait, unless one of `range` may wait with them.
    void settle_for(Range range);
    void make_waiting();
    bool join_batch(EditShift edit);
    void close_batch();
    /// Tells each record of the batch being closed, made in `order`, where its text lies in the batch's two.
    void share_texts(Order order);

    Rope& text_;
    TextChange change_;
    EditBatch batch_;
    Order order_ = Order::Unknown;
    /// One for each edit of the open batch, in the order they were made.
    std::vector<MadeAt> made_at_;
    /// The first of the records of the open batch.
    size_t batch_records_ = 0;
    /// Edits of the open batch, which runs from the last to the first, not yet made in the text: they are
    /// made at once when an edit does not go before them, or the batch closes. Until then, the text before
    /// each of them is as it was.
    std::vector<std::pair<Range, std::string>> waiting_;
};

}  // namespace quorbin::tamsi::base::input
