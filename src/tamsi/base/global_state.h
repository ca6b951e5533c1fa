#pragma once

#include "platform/entity/entity.h"
#include "platform/layout/geometry.h"
#include "platform/task/clock.h"

#include <memory>
#include <optional>
#include <vector>

namespace quorbin::tamsi::base {

namespace text {
class InlineHost;
}

/// Held by a popover for as long as it is open.
using DeferredPopover = std::shared_ptr<const void>;

/// What the base components share across windows.
class GlobalState {
public:
    static GlobalState& get();

    static void note_touch();
    /// Whether a press that arrives now was made by a finger.
    static bool is_touch_press();

    /// For an element that handles a press itself, so that the press does not also begin a selection of
    /// window text.
    static void suppress_text_selection() { get().text_selection_suppressed_ = true; }
    static void reset_text_selection_suppression() { get().text_selection_suppressed_ = false; }
    static bool is_text_selection_suppressed() { return get().text_selection_suppressed_; }

    static DeferredPopover register_deferred_popover();
    /// Whether one that opened after `popover` is still open.
    static bool has_deferred_popover_after(const DeferredPopover& popover);
    /// Whether any is open.
    static bool is_in_deferred_context();

    /// The text views and the table cells that are being drawn, the innermost last. Empty between frames.
    std::vector<std::shared_ptr<text::InlineHost>> text_view_stack;
    std::vector<Bounds> table_cell_stack;

private:
    std::vector<std::weak_ptr<const void>> deferred_popovers_;
    std::optional<Instant> last_touch_;
    bool text_selection_suppressed_ = false;
};

struct SelectionEnds {
    Point start;
    Point end;

    bool operator==(const SelectionEnds&) const = default;
};

/// Where a selection began, if that was in a table cell.
struct CellAnchor {
    Point start;
    Bounds cell;
};

/// Keeps a selection that began in a table cell inside it. Gives nothing for text that lies in another
/// `cell`, or in none.
std::optional<SelectionEnds> confine_to_cell(std::optional<CellAnchor> anchor, std::optional<Bounds> cell,
                                             SelectionEnds selection);

}  // namespace quorbin::tamsi::base
