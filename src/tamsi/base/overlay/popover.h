#pragma once

#include "platform/window/context.h"
#include "tamsi/base/global_state.h"
#include "tamsi/base/overlay/popup.h"

#include <functional>

namespace quorbin::tamsi::base {

/// What a popover remembers between frames. Emitting `DismissEvent` on it closes it.
class PopoverState : public Model {
public:
    PopoverState(bool open, Context& context);

    bool is_open() const { return registration_ != nullptr; }
    /// That of the content.
    const FocusHandle& focus_handle() const { return focus_; }
    /// What had the focus as it opened.
    const FocusHandle& previous_focus() const { return restore_focus_; }
    void dismiss(Context& context) { transition_to(false, Cause::Interaction, context); }

private:
    friend class Popover;

    /// The owner's own changes are made while rendering, and are not reported back to it.
    enum class Cause { Interaction, Owner };

    void transition_to(bool open, Cause cause, Context& context);
    /// With no `restore`, closing leaves the focus alone.
    void move_focus(bool open, const std::optional<FocusHandle>& restore, Context& context);
    void pressed_outside(Context& context);

    FocusHandle focus_ = FocusHandle::create();
    FocusHandle tracked_focus_;
    FocusHandle restore_focus_;
    Handler<bool> on_open_change_;
    DeferredPopover registration_;
};

/// A trigger that opens content beside it. The focus moves into the content, and back when that closes.
class Popover : public WithStyle {
public:
    using TriggerBuilder = std::move_only_function<Element(bool open, Context&)>;
    /// Runs in an update of the state.
    using ContentBuilder = std::move_only_function<Element(PopoverState&, Context&)>;

    explicit Popover(ElementId id) : id_(id) {}

    static void init();

    QUORBIN_BUILDER(trigger_with, (TriggerBuilder build), self.trigger_ = std::move(build))
    QUORBIN_BUILDER(content, (ContentBuilder build), self.content_ = std::move(build))
    QUORBIN_BUILDER(trigger_button, (MouseButton button), self.trigger_button_ = button)
    QUORBIN_BUILDER(dismiss_on_outside_press, (bool dismiss), self.dismiss_on_outside_press_ = dismiss)
    /// Gets the focus on opening, in place of the content's own box.
    QUORBIN_BUILDER(track_focus, (FocusHandle handle), self.track_focus_ = std::move(handle))

    QUORBIN_BUILDER(default_open, (bool open), self.default_open_ = open)
    /// Holds it open or closed, whatever the user does.
    QUORBIN_BUILDER(open, (std::optional<bool> open), self.open_ = open)
    QUORBIN_BUILDER(on_open_change, (Handler<bool> handler), self.on_open_change_ = std::move(handler))

    // As for `Popup`.
    QUORBIN_BUILDER(anchor, (Anchor corner), self.anchor_ = corner)
    QUORBIN_BUILDER(gap, (float pixels), self.gap_ = pixels)
    QUORBIN_BUILDER(boundary, (std::optional<Bounds> area), self.boundary_ = area)
    QUORBIN_BUILDER(on_position, (Handler<ResolvedPosition, Bounds> handler),
                    self.on_position_ = std::move(handler))

    Element render(Context& context);

protected:
    ContentBuilder content_;
    Anchor anchor_ = Anchor::TopLeft;
    float gap_ = 0;
    Handler<ResolvedPosition, Bounds> on_position_;

private:
    Element content_box(const Entity<PopoverState>& state, Context& context);

    ElementId id_;
    TriggerBuilder trigger_;
    MouseButton trigger_button_ = MouseButton::Left;
    bool dismiss_on_outside_press_ = true;
    FocusHandle track_focus_;
    bool default_open_ = false;
    std::optional<bool> open_;
    Handler<bool> on_open_change_;
    std::optional<Bounds> boundary_;
};

}  // namespace quorbin::tamsi::base
