#pragma once

#include "support/range.h"
#include "support/verify.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quorbin::tamsi::base::input {

/// Where vertical moves aim, so that a caret crossing a short line comes back to its column.
struct GoalColumn {
    float x = 0;
    /// Bytes from the start of the wrapped row. Stands in for `x` on rows that are not laid out.
    size_t column = 0;

    bool operator==(const GoalColumn&) const = default;
};

/// The row on which an offset at a soft wrap shows: it both ends one row and starts the next.
enum class Affinity : uint8_t { RowStart, RowEnd };

/// A caret or a selected range, in byte offsets with `start <= end`.
struct CursorSelection {
    /// Follows the selection through moves and edits; unique within an input.
    size_t id = 0;
    size_t start = 0;
    size_t end = 0;
    /// Whether the caret is at `start`.
    bool reversed = false;
    std::optional<GoalColumn> preferred_column;

    Range range() const { return {start, end}; }
    bool empty() const { return start == end; }
    /// The end that moves.
    size_t head() const { return reversed ? start : end; }
    size_t anchor() const { return reversed ? end : start; }

    /// This selection, collapsed to `offset` and without a goal.
    CursorSelection collapsed_to(size_t offset) const { return {id, offset, offset}; }

    void set_range(Range range);
    /// Moves the head, turning the selection round when it passes the anchor.
    void set_head(size_t offset);

    bool operator==(const CursorSelection&) const = default;
};

/// The carets and selections of an input. Never empty; the first one is the active one.
class Selections {
public:
    const CursorSelection& active() const {
        check_not_empty();
        return list_.front();
    }
    CursorSelection& active_mut() {
        check_not_empty();
        return list_.front();
    }
    Range active_range() const { return active().range(); }

    const std::vector<CursorSelection>& list() const { return list_; }
    auto begin() const { return list_.begin(); }
    auto end() const { return list_.end(); }
    size_t size() const { return list_.size(); }

    bool is_single_caret() const { return size() == 1 && active().empty(); }
    bool all_empty() const;
    /// The selected ranges from the start of the text to its end.
    std::vector<Range> sorted_ranges() const;

    /// A selection of `range` with an id that was never used before. It is not added.
    CursorSelection make(Range range) { return {next_id_++, range.start, range.end}; }

    /// Appends without sorting or merging.
    void add(const CursorSelection& selection) { list_.push_back(selection); }
    void remove_all_but_active() { list_.resize(1); }
    /// An empty list changes nothing.
    void replace_all(std::vector<CursorSelection> list);
    /// Joins the selections that overlap or touch. The active one stays first.
    void merge_overlapping();

private:
    void check_not_empty() const {
        if (list_.empty())
            panic("Selections always has at least one selection");
    }

    std::vector<CursorSelection> list_{CursorSelection{}};
    size_t next_id_ = 1;
};

}  // namespace quorbin::tamsi::base::input
