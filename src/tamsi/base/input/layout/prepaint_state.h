#pragma once

#include "platform/paint/shapes.h"
#include "tamsi/base/input/display/line_decorations.h"
#include "tamsi/base/input/features/document_colors.h"
#include "tamsi/base/input/layout/frame_extras.h"
#include "tamsi/base/input/layout/indent_guides.h"
#include "tamsi/base/input/layout/outlines.h"

namespace quorbin::tamsi::base::input {

struct ColoredOutline {
    RangeOutline outline;
    Hsla color;
};

struct FoldIcon {
    /// Whether it shows even while the pointer is not over the gutter.
    bool always_shown = false;
    Element element;
};

/// A colour across the whole input, gutter and all.
struct RowBackground {
    /// Relative to the layout.
    float top = 0;
    float height = 0;
    Hsla color;
};

/// What the prepaint of a `TextElement` hands to its paint, beside the input's `LastLayout`. Bounds are in
/// the window unless they say otherwise.
struct PrepaintState {
    FrameInteraction interaction;
    /// That of the caret.
    size_t active_line = 0;
    /// The same, if it is to be marked.
    std::optional<size_t> current_line;
    /// The active one is the first.
    std::vector<Bounds> cursors;
    Hitbox element_hitbox;
    std::optional<Hitbox> hover_definition_hitbox;

    std::vector<ShapedLine> placeholder;
    /// The first is drawn after the caret, the others below its line.
    std::vector<ShapedLine> inline_completion_lines;
    std::optional<WhitespaceIndicators> whitespace;
    std::vector<IndentGuide> indent_guides;
    /// From the bottom up: range decorations, search matches, selections, the hovered symbol, swatches.
    std::vector<ColoredOutline> outlines;

    std::vector<RowBackground> row_backgrounds;
    std::vector<Quad> folded_line_backgrounds;
    std::vector<Element> fold_placeholders;

    Hitbox gutter_hitbox;
    /// One for each line of the layout, or none.
    std::vector<ShapedLine> line_numbers;
    float line_number_baseline_offset = 0;
    /// Whether a line in view can be folded, so that the pointer crossing the gutter changes what shows.
    bool has_fold_candidates = false;
    /// Those of lines that are folded or current, and while the pointer may be over the gutter those of
    /// every line that can be folded.
    std::vector<FoldIcon> fold_icons;
    std::vector<Quad> gutter_decoration_quads;
    std::vector<std::pair<Bounds, GutterIcon>> gutter_icons;
};

/// The columns of the gutter of an input, but for where it stands.
GutterLayout measure_gutter(const InputBaseState& state, Context& context);

// These fill in their part of `frame` once the input has the frame's layout.

void prepaint_outlines(const InputBaseState& state, std::span<const ColorSwatch> swatches,
                       PrepaintState& frame, Context& context);
void prepaint_gutter(InputBaseState& state, PrepaintState& frame, Context& context);

void paint_input(const InputBaseState& state, PrepaintState& frame, FrameExtras& extras, Context& context);

}  // namespace quorbin::tamsi::base::input
