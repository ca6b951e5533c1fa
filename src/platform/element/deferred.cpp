/*
 * Lets a child take part in normal layout, then hands it to the context during prepaint to be
 * drawn later.
 */
#include "platform/element/deferred.h"

#include "platform/window/context.h"

namespace quorbin {

namespace {

class Deferred final : public ElementNode {
public:
    Deferred(Element child, int priority) : child_(std::move(child)), priority_(priority) {}

    LayoutId request_layout(Context& context) override { return child_.request_layout(context); }
    void prepaint(Bounds, Context& context) override {
        // After this move the node no longer holds the child, so it has nothing to paint itself.
        context.defer_draw(std::move(child_), context.element_offset(), priority_);
    }

private:
    Element child_;
    int priority_;
};

}  // namespace

Element deferred(Element child, int priority) {
    return child ? Element(Deferred(std::move(child), priority)) : Element();
}

}  // namespace quorbin
