#pragma once

#include "platform/paint/color.h"
#include "support/function_ref.h"
#include "support/range.h"
#include "support/sum_tree.h"

#include <optional>
#include <span>
#include <vector>

namespace quorbin::tamsi::base::input {

/// Blank rows beside a buffer line, for the application to draw in.
struct Spacer {
    size_t line = 0;
    size_t rows = 0;
    std::optional<Hsla> background;
    bool above = false;

    bool operator==(const Spacer&) const = default;
};

/// Is asked during layout, and only after the rows or the folds have changed or `refresh_spacers`.
class SpacerProvider {
public:
    virtual ~SpacerProvider() = default;
    virtual std::vector<Spacer> spacers(Range lines) = 0;
};

/// A spacer in its place.
struct SpacerRows {
    Spacer spacer;
    /// The fold row before which it stands.
    size_t anchor_row = 0;
    /// The rows of the spacers before it.
    size_t rows_before = 0;

    Range display_rows() const { return Range::sized(anchor_row + rows_before, spacer.rows); }
};

/// The projection of fold rows onto display rows. Each spacer holds its place as the fold rows from the
/// place of the one before, so that an edit moves all those after it by changing a single one.
class SpacerMap {
public:
    /// The fold rows of a buffer line, none for a hidden one.
    using LineRows = FunctionRef<std::optional<Range>(size_t line)>;

    /// Places the spacers, given in any order, afresh.
    void rebuild(std::span<const Spacer> spacers, LineRows rows_of);
    /// Places those of `lines` again and moves those of later lines by `moved` fold rows, keeping the rest.
    void follow(Range lines, ptrdiff_t moved, LineRows rows_of);

    size_t total_rows() const { return places_.summary().rows; }
    size_t fold_row_to_display_row(size_t fold_row) const;
    /// None for a row of text.
    std::optional<SpacerRows> spacer_at(size_t display_row) const;
    /// For a spacer row, the nearest fold row of its line.
    size_t display_row_to_fold_row(size_t display_row) const;
    /// Those that have rows, in display order.
    std::vector<SpacerRows> of_lines(Range lines) const;

private:
    struct Summary {
        size_t anchor = 0;
        size_t rows = 0;
        size_t shown = 0;

        Summary& operator+=(const Summary& later) {
            anchor += later.anchor;
            rows += later.rows;
            shown += later.shown;
            return *this;
        }
    };
    /// Of the spacer with the same index. One of a hidden line stands where the one before does.
    struct Place {
        size_t from_previous = 0;
        size_t rows = 0;
        bool shown = false;

        Summary summary() const { return {from_previous, rows, shown}; }
    };
    using Places = SumTree<Place>;

    /// Appends the places of the spacers `indexes` to `places`, after one at the fold row `anchor`.
    void place(Range indexes, size_t& anchor, LineRows rows_of, std::vector<Place>& places) const;
    SpacerRows rows_at(const Places::Cursor& at) const;
    /// The first place whose block ends after the row, or none.
    Places::Cursor first_ending_after(size_t display_row) const;
    /// The indexes of the spacers of `lines`.
    Range indexes_of(Range lines) const;

    /// In display order: by line, and those above a line before those below it.
    std::vector<Spacer> spacers_;
    Places places_;
};

}  // namespace quorbin::tamsi::base::input
