#pragma once

#include "platform/layout/geometry.h"
#include "platform/paint/color.h"

#include <optional>

// The handles of a selection made by touch, for window text and text inputs alike.

namespace quorbin {
class Scene;
}

namespace quorbin::tamsi::base {

enum class SelectionEdge : std::uint8_t { Start, End };

struct TouchSelectionSnapshot {
    /// The carets at the two ends.
    Bounds start;
    Bounds end;
    std::optional<SelectionEdge> dragging;
    bool start_visible = false;
    bool end_visible = false;
    bool menu_shown = false;

    /// Around the carets that are visible.
    std::optional<Bounds> bounds() const;
    bool is_empty() const { return start == end; }

    bool operator==(const TouchSelectionSnapshot&) const = default;
};

bool caret_in_view(Bounds caret, Bounds view);

/// A handle that is being dragged.
struct EdgeDrag {
    static EdgeDrag begin(SelectionEdge edge, Bounds caret, Point pointer) {
        return {caret.center() - pointer, edge};
    }

    /// From the finger, which rests on the knob, to the text that it moves.
    Point offset;
    SelectionEdge edge = SelectionEdge::End;
};

/// A stem along the caret, with a knob above it at the start and below it at the end.
struct TouchHandle {
    SelectionEdge edge = SelectionEdge::End;
    Bounds caret;

    /// Wide enough for a finger.
    Bounds hit_area() const;
    void paint(Scene& scene, Hsla color) const;
};

}  // namespace quorbin::tamsi::base
