#pragma once

#include "platform/element/interactive.h"
#include "platform/element/parent.h"

#include <span>

namespace quorbin {

namespace detail {

class DivNode final : public InteractiveNode {
public:
    DivNode();
    ~DivNode() override;

    Elements children;
    Handler<std::span<const Bounds>> on_children_prepainted;

private:
    LayoutId request_content_layout(Context& context) override;
    std::vector<Bounds> child_bounds(Context& context) const override;
    void prepaint_content(Bounds bounds, Point scroll_offset, Context& context) override;
    void paint_content(Bounds bounds, Context& context) override;
};

}  // namespace detail

/// The general-purpose box. It stacks its children downwards until it is made a flex container.
class Div : public Styled, public Interactive, public Parent {
public:
    Div();
    Div(Div&&) noexcept;
    Div& operator=(Div&&) noexcept;
    ~Div();

    Style& style() { return node_->style(); }
    Interactivity& interactivity() { return node_->interactivity(); }
    Elements& child_list() { return node_->children; }

    /// Gets the bounds of the children, in order, once they have been prepainted.
    QUORBIN_BUILDER(on_children_prepainted, (Handler<std::span<const Bounds>> handler),
                    self.node_->on_children_prepainted = std::move(handler))

    Element into_element() &&;

private:
    std::unique_ptr<detail::DivNode> node_;
};

Div div();
/// A row whose children are centred vertically.
Div h_flex();
/// A column whose children fill its width.
Div v_flex();

/// For a component that renders into one box: its style, listeners and children go straight to `base_`.
/// A component that must treat one of the three apart hides that accessor with its own.
class WithDiv : public Styled, public Interactive, public Parent {
public:
    Style& style() { return base_.style(); }
    Interactivity& interactivity() { return base_.interactivity(); }
    Elements& child_list() { return base_.child_list(); }

protected:
    WithDiv() = default;
    explicit WithDiv(ElementId id) { base_.id(id); }

    Div base_;
};

}  // namespace quorbin
