/*
 * Keeps Tab inside the innermost trap around the focus. Building a trap's element registers its
 * handle in a global list of weak handles, which active_focus_trap searches and advance_focus uses
 * to decide when to stop stepping.
 */
#include "tamsi/base/overlay/focus_trap.h"

#include "platform/ui.h"

#include <algorithm>

namespace quorbin::tamsi::base {
namespace {

struct FocusTrapManager {
    std::vector<WeakFocusHandle> traps;

    void register_trap(const FocusHandle& handle) {
        // Runs on each build, so dropping dead handles and the trap's own earlier entry keeps the
        // list from growing.
        std::erase_if(
            traps, [&](const WeakFocusHandle& trap) { return !trap.upgrade() || trap.upgrade() == handle; });
        traps.push_back(handle);
    }
};

class FocusTrapContainer final : public ElementWrapper {
public:
    FocusTrapContainer(Div box, ElementId id, FocusHandle handle)
        : box_(std::move(box)), id_(id), handle_(std::move(handle)) {}

private:
    ElementId element_id() const override { return id_; }

    Element build(Context&) override {
        global_mut<FocusTrapManager>().register_trap(handle_);
        return std::move(box_).track_focus(handle_);
    }

    Div box_;
    ElementId id_;
    FocusHandle handle_;
};

}  // namespace

Element focus_trap(Div box, ElementId id, const FocusHandle& handle) {
    return FocusTrapContainer(std::move(box), id, handle);
}

FocusHandle active_focus_trap(const Context& context) {
    FocusHandle innermost;
    for (const WeakFocusHandle& entry : global<FocusTrapManager>().traps) {
        const FocusHandle trap = entry.upgrade();
        // A trap replaces the best so far only if it lies inside it, so the order of registration
        // does not matter.
        if (trap.contains_focused(context) && (!innermost || innermost.contains(trap, context)))
            innermost = trap;
    }
    return innermost;
}

void advance_focus(Context& context, FocusDirection direction) {
    const FocusHandle trap = active_focus_trap(context);
    auto step = [&] { direction == FocusDirection::Next ? context.focus_next() : context.focus_prev(); };

    std::vector<FocusHandle> passed;
    // Steps past stops outside the trap until the focus is back in. With no stop inside and C and
    // D outside, it goes C, D, C; the repeat ends the loop and the trap takes the focus.
    for (step(); trap && !trap.contains_focused(context); step()) {
        if (std::ranges::count(passed, context.focused()) > 0)
            return context.focus(trap);
        passed.push_back(context.focused());
    }
}

}  // namespace quorbin::tamsi::base
