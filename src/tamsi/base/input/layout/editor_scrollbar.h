#pragma once

#include "platform/element/element.h"
#include "platform/element/scroll_handle.h"
#include "platform/paint/shapes.h"

namespace quorbin::tamsi::base::input {

class InputBaseState;

/// Where the scrollbars of an input go in this frame, and what they scroll.
struct EditorScrollbarContext {
    /// The text with its padding, but without a gutter on the left.
    Bounds area;
    /// A narrower one for the horizontal bar, beside a gutter on the right.
    std::optional<Bounds> horizontal_area;
    Size viewport_size;
    Size content_size;
    /// The content's height with the padding, which the whole track stands for.
    double ruler_total = 0;
    double scroll_y = 0;
    ScrollHandle handle;
    bool on_left = false;
    /// False while the text wraps.
    bool scrolls_sideways = false;
};

/// The scrollbars of a text area or a code editor, over the marks of its overview ruler. It must come after
/// the `TextElement`, by whose layout it places itself.
class EditorScrollbar final : public ElementNode {
public:
    explicit EditorScrollbar(Entity<InputBaseState> state) : state_(std::move(state)) {}

    ElementId element_id() const override { return "editor-scrollbar"; }
    LayoutId request_layout(Context& context) override;
    void prepaint(Bounds, Context& context) override;
    void paint(Bounds, Context& context) override;

private:
    Entity<InputBaseState> state_;
    std::vector<Quad> marks_;
    Element bars_;
};

}  // namespace quorbin::tamsi::base::input
