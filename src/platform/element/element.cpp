/*
 * Drives an element through layout request, prepaint and paint, with a stage field guarding the
 * order. While a node runs, its global id and dispatch node are current in the window's draw
 * scope, which is where nested elements find their parent. Wrapper nodes, views among them, build
 * their content during the layout request and forward the later phases to it.
 */
#include "platform/element/element.h"

#include "platform/layout/layout_style.h"
#include "platform/window/window.h"
#include "support/verify.h"

namespace quorbin {
namespace {

/// Makes an element the present one for the length of a phase.
class Entered {
public:
    Entered(Context& context, GlobalElementId id, NodeIndex node)
        : scope_(Window::of(context).scope),
          outer_id_(std::exchange(scope_.element_id, id)),
          outer_node_(std::exchange(scope_.node, node)) {}
    ~Entered() {
        scope_.element_id = outer_id_;
        scope_.node = outer_node_;
    }

private:
    // Must stay declared first: members initialise in declaration order, and the other two read
    // through it.
    DrawScope& scope_;
    GlobalElementId outer_id_;
    NodeIndex outer_node_;
};

class ViewNode final : public ElementWrapper {
public:
    explicit ViewNode(AnyView view) : view_(std::move(view)) {}

private:
    ElementId element_id() const override { return {"view", view_.id()}; }

    Element build(Context& context) override {
        (void)*view_;
        return view_.update(&View::render, context);
    }

    AnyView view_;
};

}  // namespace

Element Element::of_view(Entity<View> view) {
    return view ? Element(ViewNode(std::move(view))) : Element();
}

LayoutId Element::request_layout(Context& context) {
    // Layout can be requested only once per element; a second call fails here.
    VERIFY(stage_ == Stage::New);
    stage_ = Stage::LayoutRequested;
    if (!node_) {
        // An empty element still gets a layout id, one that takes no space.
        static const LayoutStyle nothing{.display = BoxDisplay::None};
        return layout_ = context.request_layout(nothing);
    }
    const ElementId id = node_->element_id();
    // Under a parent path a, an element with id b becomes a/b, one without an id shares a, and one
    // whose id stands alone becomes just b.
    global_id_ = !id                          ? context.element_id()
                 : node_->id_names_it_alone() ? GlobalElementId().child(id)
                                              : context.element_id().child(id);
    // Keeps the current dispatch node, because this element gets its own only in prepaint.
    Entered entered(context, global_id_, Window::of(context).scope.node);
    return layout_ = node_->request_layout(context);
}

void Element::prepaint(Context& context) {
    if (!node_)
        return;
    VERIFY(stage_ != Stage::New);
    stage_ = Stage::Prepainted;
    bounds_ = context.layout_bounds(layout_);

    Window& window = Window::of(context);
    // The size before the push is the new node's index: with 5 nodes present, it gets 5.
    dispatch_node_ = static_cast<NodeIndex>(window.next.nodes.size());
    window.next.nodes.push_back({.parent = window.scope.node});
    if (window.inspected && node_->element_id())
        window.next.sightings.push_back({.id = node_->element_id(), .bounds = bounds_});
    Entered entered(context, global_id_, dispatch_node_);
    node_->prepaint(bounds_, context);
}

void Element::paint(Context& context) {
    // Also skips empty elements, which never reach this stage, and a repeated paint.
    if (stage_ != Stage::Prepainted)
        return;
    stage_ = Stage::Painted;
    Entered entered(context, global_id_, dispatch_node_);
    node_->paint(bounds_, context);
}

Size Element::layout_as_root(AvailableSize available, Context& context) {
    if (stage_ == Stage::New)
        request_layout(context);
    context.layout_tree().compute(layout_, available);
    return context.layout_tree().bounds(layout_).size;
}

void Element::prepaint_at(Point origin, Context& context) {
    context.with_absolute_element_offset(origin, [&] { prepaint(context); });
}

Size Element::prepaint_as_root(Point origin, AvailableSize available, Context& context) {
    const Size size = layout_as_root(available, context);
    prepaint_at(origin, context);
    return size;
}

void Element::prepaint_in_place(Point origin, Bounds laid_out, Context& context) {
    if (stage_ == Stage::New)
        request_layout(context);
    // Recomputes the subtree at exactly the size it was given, replacing any earlier result before
    // prepaint reads the bounds.
    context.layout_tree().compute(layout_, AvailableSize::exactly(laid_out.size), laid_out.origin);
    prepaint_at(origin, context);
}

LayoutId ElementWrapper::request_layout(Context& context) {
    content_ = build(context);
    return content_.request_layout(context);
}

void ElementWrapper::prepaint(Bounds, Context& context) {
    content_.prepaint(context);
}

void ElementWrapper::paint(Bounds, Context& context) {
    content_.paint(context);
}

}  // namespace quorbin
