#pragma once

#include "platform/paint/color.h"
#include "support/range.h"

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

/// The projection of fold rows onto display rows.
class SpacerMap {
public:
    /// Takes the entries in any order, and fills in their `rows_before`.
    void rebuild(std::vector<SpacerRows> entries);

    size_t total_rows() const { return total_rows_; }
    size_t fold_row_to_display_row(size_t fold_row) const;
    /// Null for a row of text.
    const SpacerRows* spacer_at(size_t display_row) const;
    /// For a spacer row, the nearest fold row of its line.
    size_t display_row_to_fold_row(size_t display_row) const;
    /// In display order.
    std::span<const SpacerRows> of_lines(Range lines) const;

private:
    const SpacerRows* first_ending_after(size_t display_row) const;

    std::vector<SpacerRows> entries_;
    size_t total_rows_ = 0;
};

}  // namespace quorbin::tamsi::base::input
