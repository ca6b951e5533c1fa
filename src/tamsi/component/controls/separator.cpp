/*
 * Draws a thin line, solid or dashed, with an optional label in its middle. The line is placed
 * absolutely, so it takes no room in the layout, and the label lies over it.
 */
#include "tamsi/component/controls/separator.h"

#include "platform/element/canvas.h"
#include "platform/paint/scene.h"
#include "platform/paint/vector_path.h"
#include "platform/ui.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::tamsi {
namespace {

Canvas dashes(Axis axis, Hsla color) {
    return canvas([axis, color](Bounds line, Context& context) {
        // Both points start at the centre and then move only along the axis, so the same code
        // serves both directions and the line stays in the middle of its bounds.
        Point start = line.center();
        Point end = line.center();
        start[axis] = line.start(axis);
        end[axis] = line.end(axis);
        // If no path can be built, nothing is painted.
        if (auto path = PathBuilder::stroke(1).dash_array({4, 2}).move_to(start).line_to(end).build())
            context.scene().paint_path(*path, color);
    });
}

}  // namespace

Element Separator::render(Context&) {
    const Hsla color = color_.value_or(theme().colors.border);
    Div line =
        axis_ == Axis::Horizontal ? div().absolute().h(1_px).w_full() : div().absolute().w(1_px).h_full();
    if (dashed_)
        line.child(dashes(axis_, color).size_full());
    else
        line.bg(color);

    Div box = quorbin::h_flex().shrink(0).justify_center().refine_style(style()).child(std::move(line));
    // Added after the line and filled with the theme's background, so that it hides the stretch of
    // line behind the text.
    if (!label_.empty()) {
        box.child(div()
                      .px(0.5_rem)
                      .py(0.25_rem)
                      .mx(auto_length)
                      .text_size(0.75_rem)
                      .bg(theme().tokens.background.background)
                      .text_color(theme().colors.muted_foreground)
                      .child(label_));
    }
    return box;
}

}  // namespace quorbin::tamsi
