/*
 * Runs random edits, selections, compositions, undos and redos on a buffer and repeats them on a
 * plain string. After each change the two texts must agree, and the records, batches and shifts
 * that the buffer reports must lead from the old text to the new one. A timeline of the texts seen
 * so far checks undo and redo. The random numbers come from a seed, so a failing run can be
 * repeated.
 */
#include "support/utf8.h"
#include "tamsi/base/input/marked_text.h"

#include <gtest/gtest.h>

#include <random>

namespace quorbin::tamsi::base::input {
namespace {

/// Does random things to a buffer, and the same to a plain string.
class Monkey {
public:
    explicit Monkey(unsigned seed) : random_(seed) {}

    void act() {
        // The values 6 to 9 fall to the default, which makes typing four in ten of the acts.
        switch (below(10)) {
        case 0: return select();
        case 1: return compose();
        case 2: return delete_at_carets(EditKind::DeleteBackward);
        case 3: return delete_at_carets(EditKind::DeleteForward);
        case 4: return travel(HistoryDirection::Undo, below(4));
        case 5: return travel(HistoryDirection::Redo, below(4));
        default: return replace(buffer_.selections().sorted_ranges(), some_text(), {EditOrigin::Typed});
        }
    }

    /// Undo and redo may skip texts that typing passed through, but they keep the order and invent none.
    void travel(HistoryDirection direction, size_t steps) {
        const bool undo = direction == HistoryDirection::Undo;
        for (TextChange change; steps > 0 && !(change = buffer_.replay(direction)).empty(); --steps) {
            const auto before = std::exchange(model_, buffer_.text().to_string());
            check(before, change);
            // One undo may cross several entries, since typing merges into one step, so this walks
            // on until the text matches.
            do {
                undo ? --present_ : ++present_;
                // Undoing past entry 0 wraps the unsigned index to a huge value, so this one check
                // catches both ends.
                ASSERT_LT(present_, timeline_.size());
            } while (timeline_[present_] != model_);
        }
    }

    const std::string& text() const { return model_; }

private:
    // The limit must not be zero, which is why select() passes the text's size plus one.
    size_t below(size_t limit) { return random_() % limit; }

    std::string some_text() {
        // Includes a lone \r and \n, which can join into one break when they meet, and a letter
        // with a combining accent.
        static constexpr std::string_view pieces[] = {"a",  "b",       "c",  " ",    "é",  "か",
                                                      "😀", "e\u0301", "\n", "\r\n", "\r", "one\r\ntwo"};
        return std::string(pieces[below(std::size(pieces))]);
    }

    void select() {
        auto& selections = buffer_.selections();
        std::vector<CursorSelection> list;
        for (size_t count = 1 + below(4); count > 0; --count) {
            auto& selection = list.emplace_back(
                selections.make(Range::at(buffer_.cursor_boundary(below(model_.size() + 1)))));
            // One in three becomes a selection, its head up to 6 bytes before or after the caret
            // and then moved to a boundary.
            if (below(3) == 0)
                selection.set_head(
                    buffer_.cursor_boundary(offset_by(selection.start, ptrdiff_t(below(13)) - 6)));
        }
        selections.replace_all(std::move(list));
        selections.merge_overlapping();
        // Moving the caret ends the merging of typing, so the next text starts an undo step of its
        // own.
        buffer_.history().break_transaction_coalescing();
    }

    void delete_at_carets(EditKind kind) {
        auto ranges = buffer_.selections().sorted_ranges();
        // A caret grows by one code point on the side being deleted, while a selection is deleted
        // as it stands. The boundaries are read from the model before it changes.
        for (auto& range : ranges) {
            if (range.empty() && kind == EditKind::DeleteBackward)
                range.start = utf8::previous_boundary(model_, range.start);
            else if (range.empty())
                range.end = utf8::next_boundary(model_, range.end);
        }
        replace(ranges, "", {.kind = kind});
    }

    void replace(const std::vector<Range>& ranges, const std::string& text, EditOptions options) {
        const auto before = model_;
        std::vector<TextEdit> edits;
        // Goes from back to front, so that the ranges still to come keep their offsets in the
        // model.
        for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
            model_.replace(range->start, range->size(), text);
            edits.push_back({*range, text});
        }
        // The buffer accepts edits in any order, and shuffling them puts that to the test.
        std::ranges::shuffle(edits, random_);
        check(before, buffer_.apply(std::move(edits), std::move(options)));
        remember();
    }

    void compose() {
        Range marked = buffer_.selections().active_range();
        // Up to three texts replace one another in the marked range. Just the last may be empty,
        // which cancels the composition.
        for (size_t steps = 1 + below(3); steps > 0; --steps) {
            const auto before = model_;
            const auto text = steps == 1 && below(3) == 0 ? "" : some_text();
            model_.replace(marked.start, marked.size(), text);
            // The caret is relative to the new text and may lie past its end or inside a
            // character.
            check(before, buffer_.compose(marked, text, Range::at(below(5))));
            marked = Range::sized(marked.start, text.size());
        }
        // Half the time a typed text commits the composition, and replace() then adds the timeline
        // entry itself. Otherwise the text stays as composed. Either way the whole composition
        // gets one entry.
        if (buffer_.marked_range() && below(2) == 0)
            return replace({marked}, some_text(), {EditOrigin::Typed});
        buffer_.unmark();
        remember();
    }

    /// An edit that left redo possible has recorded nothing.
    void remember() {
        if (buffer_.history().can_redo()) {
            ASSERT_EQ(model_, timeline_[present_]);
            return;
        }
        // Drops the texts that could have been redone, then adds the new one. At entry 2 of 5,
        // three are kept and the new text becomes entry 3.
        timeline_.resize(++present_);
        timeline_.push_back(model_);
    }

    /// Both accounts of the change must turn the old text into the new.
    void check(const std::string& before, const TextChange& change) {
        ASSERT_EQ(buffer_.text(), model_);

        // The points of the records, found for all the edits in one walk, are those of a lookup for each.
        // Each record's text, which it shares with the others of its batch, is the text right after its edit.
        auto text = before;
        // Each record counts in the text that the records before it left, so they are replayed one
        // after another.
        for (const EditRecord& record : change.records) {
            const InputEdit& edit = record.edit;
            const Rope was(text);
            text.replace(edit.start, edit.old_end - edit.start, record.inserted());
            const Rope after = record.text();
            ASSERT_EQ(after, text);
            ASSERT_EQ(record.text_size(), text.size());
            // Takes up to 8 bytes on either side of the edit, held at 0 in front but free to pass
            // the end of the text.
            const Range around{saturating_sub(edit.start, below(9)), edit.new_end + below(9)};
            ASSERT_EQ(record.slice(around), slice(text, around));
            ASSERT_EQ(edit, replacement_input_edit(was, after,
                                                   {{edit.start, edit.old_end}, edit.new_end - edit.start}));
        }
        ASSERT_EQ(text, model_);

        // So are the line shifts of a batch, each of which counts in the lines that the edits before it left.
        text = before;
        for (const auto& batch : change.batches) {
            ASSERT_EQ(batch.before, text);
            // The points that the buffer worked out from those it was given are those of a walk.
            EditBatch walked = batch;
            // Without the known points, the copy has to find them by walking the text.
            walked.known_points.reset();
            ASSERT_TRUE(batch.points() == walked.points());
            const auto inserted = batch.inserted_ranges();
            const auto line_shifts = batch.line_shifts();
            for (size_t i = 0; i < inserted.size(); ++i) {
                // The shifts must be in text order and must not overlap; the replacement below
                // counts on that.
                ASSERT_TRUE(i == 0 || batch.shifts[i - 1].range.end <= batch.shifts[i].range.start);
                const Rope was(text);
                // The edits before this one are already in the text, so its start is the one it
                // has in the new text, while the size to remove is still that of the old range.
                text.replace(inserted[i].start, batch.shifts[i].range.size(), batch.after.slice(inserted[i]));
                const EditShift shift{Range::sized(inserted[i].start, batch.shifts[i].range.size()),
                                      inserted[i].size()};
                const LineShift alone = LineShift::of(replacement_input_edit(was, Rope(text), shift));
                ASSERT_EQ(line_shifts[i].first, alone.first);
                ASSERT_EQ(line_shifts[i].first_moved, alone.first_moved);
                ASSERT_EQ(line_shifts[i].last_written, alone.last_written);
                ASSERT_EQ(line_shifts[i].delta, alone.delta);
            }
        }
        ASSERT_EQ(text, model_);

        for (const auto& selection : buffer_.selections()) {
            // An offset that cursor_boundary returns unchanged is one where a caret may stand.
            ASSERT_EQ(buffer_.cursor_boundary(selection.start), selection.start);
            ASSERT_EQ(buffer_.cursor_boundary(selection.end), selection.end);
        }
        // A fatal assertion only leaves the function it is in, so the failure has to be passed on
        // here.
        ASSERT_NO_FATAL_FAILURE(check_changed_since());
    }

    /// What the buffer says changed since an earlier generation turns the text of then into the present one.
    void check_changed_since() {
        const uint64_t now = buffer_.text_generation();
        for (auto seen = generations_.rbegin(); seen != generations_.rend(); ++seen) {
            const auto& [generation, text] = *seen;
            const auto change = buffer_.changed_since(generation);
            // The buffer may have forgotten a generation only if more than 64 others came after
            // it.
            ASSERT_TRUE(change || now - generation > 64) << now - generation << " edits ago";
            // The walk goes from the newest to the oldest, so it ends at the first one forgotten.
            if (!change)
                break;
            ASSERT_LE(change->range.end, text.size());
            auto changed = text;
            // The range is in the old text and new_length in the present one; both start at the
            // same offset.
            changed.replace(change->range.start, change->range.size(),
                            buffer_.text().slice(Range::sized(change->range.start, change->new_length)));
            ASSERT_EQ(changed, model_) << now - generation << " edits ago";
        }
        generations_.emplace_back(now, model_);
        // Keeps the last 40 texts, which bounds the work of each check.
        if (generations_.size() > 40)
            generations_.erase(generations_.begin());
    }

    std::mt19937 random_;
    InputBuffer buffer_;
    std::string model_;
    // Entry 0 is the empty text that the buffer starts with, and present_ is the entry that equals
    // the model.
    std::vector<std::string> timeline_{""};
    size_t present_ = 0;
    std::vector<std::pair<uint64_t, std::string>> generations_{{0, ""}};
};

TEST(RandomEdits, AgreeWithAPlainString) {
    for (unsigned seed = 0; seed < 60; ++seed) {
        SCOPED_TRACE(seed);
        Monkey monkey(seed);
        for (int step = 0; step < 300; ++step)
            ASSERT_NO_FATAL_FAILURE(monkey.act());

        // Goes to the newest text first, then all the way back and forward again. Reaching the
        // empty text needs the run's first step to be still in the history, so the steps of 300
        // acts must fit within max_steps.
        monkey.travel(HistoryDirection::Redo, UndoManager::max_steps);
        const auto last = monkey.text();
        monkey.travel(HistoryDirection::Undo, UndoManager::max_steps);
        ASSERT_EQ(monkey.text(), "");
        monkey.travel(HistoryDirection::Redo, UndoManager::max_steps);
        ASSERT_EQ(monkey.text(), last);
    }
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
