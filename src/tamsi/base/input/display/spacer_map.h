#pragma once

#include "platform/paint/color.h"
#include "support/function_ref.h"
#include "support/range.h"
#include "support/sum_tree.h"

#include <cstdint>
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

/// Is asked during layout: for every line after `refresh_spacers` or a change of the font, the tab size or
/// the indent of wrapped rows, and otherwise only for the lines that edits wrote. The spacers of other lines,
/// and all of them at a new width, move with their lines.
class SpacerProvider {
public:
    virtual ~SpacerProvider() = default;
    virtual std::vector<Spacer> spacers(Range lines) = 0;
};

/// Into display order: by line, and those above a line before those below it.
void sort_for_display(std::vector<Spacer>& spacers);

/// A spacer in its place.
struct SpacerRows {
    Spacer spacer;
    /// The fold row before which it stands.
    size_t anchor_row = 0;
    /// The rows of the spacers before it.
    size_t rows_before = 0;

    Range display_rows() const { return Range::sized(anchor_row + rows_before, spacer.rows); }
};

/// The projection of fold rows onto display rows. Each spacer holds its line and its place as the lines and
/// the fold rows from those of the one before, so that an edit moves all those after it by changing a single
/// one.
class SpacerMap {
public:
    /// The fold rows of a buffer line, none for a hidden one.
    using LineRows = FunctionRef<std::optional<Range>(size_t line)>;

    /// Places the spacers, given in any order, afresh.
    void rebuild(std::span<const Spacer> spacers, LineRows rows_of);
    /// Puts `spacers`, given in any order, in place of those of `lines`, and moves those of later lines by
    /// `moved_lines` lines and `moved_rows` fold rows, keeping the rest. The spacers must lie between the
    /// lines before `lines` and the later lines where they are moved to.
    void replace(Range lines, std::vector<Spacer> spacers, ptrdiff_t moved_lines, ptrdiff_t moved_rows,
                 LineRows rows_of);

    bool empty() const { return places_.empty(); }
    /// All of them, in display order.
    std::vector<Spacer> list() const { return spacers_of({0, SIZE_MAX}); }
    /// Those of `lines`, in display order, whether they have rows or not.
    std::vector<Spacer> spacers_of(Range lines) const;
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
        size_t lines = 0;
        size_t anchor = 0;
        size_t rows = 0;
        size_t shown = 0;

        Summary& operator+=(const Summary& later) {
            lines += later.lines;
            anchor += later.anchor;
            rows += later.rows;
            shown += later.shown;
            return *this;
        }
    };
    /// One of a hidden line stands where the one before does.
    struct Place {
        /// Its line counts from the line of the one before.
        Spacer spacer;
        size_t from_previous = 0;
        bool shown = false;

        Summary summary() const {
            return {spacer.line, from_previous, shown ? spacer.rows : 0, size_t(shown)};
        }
    };
    using Places = SumTree<Place>;

    /// Appends the places of `spacers` to `places`, after one on `line` at the fold row `anchor`.
    static void place(std::span<const Spacer> spacers, size_t& line, size_t& anchor, LineRows rows_of,
                      std::vector<Place>& places);
    static Spacer spacer_of(const Places::Cursor& at);
    static SpacerRows rows_at(const Places::Cursor& at);
    /// The first place whose block ends after the row, or none.
    Places::Cursor first_ending_after(size_t display_row) const;
    /// The indexes of the spacers of `lines`.
    Range indexes_of(Range lines) const;

    /// In display order.
    Places places_;
};

}  // namespace quorbin::tamsi::base::input
