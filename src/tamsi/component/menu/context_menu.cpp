/*
 * Draws a box and, at each paint, registers listeners that open a menu for a right press or a long
 * press over it; Shift+F10 takes the same road through the trigger's slot. Each paint takes a
 * snapshot of the builder, the state and the hitbox, linked to the snapshot of the box around it,
 * so that an opening can fall back from inner boxes to outer ones. The keyed state holds the open
 * menu between frames, and the next layout adds it to the box as a floating child. Layout,
 * prepaint and paint must run in that order, as each uses what the one before stored.
 */
#include "tamsi/component/menu/context_menu.h"

#include "platform/ui.h"
#include "tamsi/base/selection/text_selection.h"
#include "tamsi/component/menu/floating_menu.h"

namespace quorbin::tamsi {

struct ContextMenu::State : Model {
    /// Stands for the box.
    FocusHandle focus = FocusHandle::create();
    Entity<PopupMenu> menu;
    Point position;
    Subscription dismissal;

    void open(Entity<PopupMenu> opened, Point at, const FocusHandle& previous, Context& context) {
        menu = std::move(opened);
        position = at;
        // Has to come before focus_opened_menu, which reads the menu's previous focus to find the
        // text field it may be about.
        menu.update([&](PopupMenu& self) {
            self.set_trigger_focus(focus);
            self.set_previous_focus(previous);
        });
        dismissal = subscribe<DismissEvent>(menu, &State::close);
        focus_opened_menu(menu, position, context);
        notify();
    }

    // Notifies only if a menu was open, so that closing a box without one asks for no redraw.
    void close() {
        dismissal = {};
        if (std::exchange(menu, {}))
            notify();
    }
};

/// A context-menu box as it is on screen.
struct ContextMenuTrigger::Painted {
    MenuBuilder builder;
    WeakEntity<ContextMenu::State> state;
    Hitbox hitbox;
    std::shared_ptr<const Painted> outer;

    /// The one whose content is being painted.
    static inline std::shared_ptr<const Painted> current;

    void open_menu(Point position, Context& context) const {
        // This box comes first and without a hover test, as the keyboard may open it while the
        // pointer is elsewhere. The boxes around it join only if hovered. They are copies, so the
        // deferred call below does not depend on this snapshot still being there.
        std::vector<Painted> candidates{*this};
        for (auto around = outer; around; around = around->outer) {
            if (around->hitbox.is_hovered(context))
                candidates.push_back(*around);
        }
        // A menu that replaces another gives the focus back to where that one would have.
        FocusHandle previous = context.focused();
        // Closes the menus of all candidates, not just of the one that will open, so that an outer
        // box's menu does not stay beside an inner one's.
        for (const Painted& candidate : candidates) {
            candidate.state.update([&](ContextMenu::State& self) {
                // Read before close, which lets go of the menu that knows the answer.
                if (self.menu && self.menu->focus_handle().contains_focused(context))
                    previous = self.menu->previous_focus();
                self.close();
            });
        }
        // The builders may want the views that are handling this event.
        context.defer([candidates, position, previous](Context& context) {
            for (const Painted& candidate : candidates) {
                // An empty menu passes the turn outwards: if the inner builder adds nothing and
                // the outer one adds two items, the outer menu opens. The first menu with items
                // ends the search.
                if (auto menu = candidate.builder.build(context); !menu->empty())
                    return (void)candidate.state.update(&ContextMenu::State::open, menu, position, previous,
                                                        context);
            }
        });
    }
};

namespace {

/// Shows the menu only while the point it opened at lies in the box, which may have scrolled away.
class DeferredMenu final : public ElementNode {
public:
    DeferredMenu(Entity<PopupMenu> menu, Point position) : menu_(std::move(menu)), position_(position) {}

private:
    LayoutId request_layout(Context& context) override {
        return context.request_layout(Style().absolute().inset(0_px).layout);
    }

    // With an inside from 10 to 110, a point at 7 still counts and one at 5 does not. Failing the
    // test skips the drawing alone: the state keeps its menu, which shows again once the point is
    // back in the box.
    void prepaint(Bounds bounds, Context& context) override {
        if (bounds.dilate(border_allowance).contains(position_))
            floating_menu(menu_, position_, context)
                .prepaint_as_root({}, AvailableSize::definite(context.viewport_size()), context);
    }

    /// This element covers only the inside of the box's border.
    static constexpr float border_allowance = 4;

    Entity<PopupMenu> menu_;
    Point position_;
};

}  // namespace

bool ContextMenuTrigger::open_from_keyboard(Context& context) const {
    if (!*slot_)
        return false;
    const Bounds box = (*slot_)->hitbox.bounds;
    // A point on the far edge is moved in by one: a box from 100 to 300 opens at 299 when the
    // layout runs right to left. The max keeps a box without width from yielding a point before
    // its own left edge.
    const float x = is_right_to_left() ? std::max(box.left(), box.right() - 1) : box.left();
    (*slot_)->open_menu({x, std::max(box.top(), box.bottom() - 1)}, context);
    return true;
}

// The id is read from the box before the next initializer moves it, which relies on the order in
// which the members are declared.
ContextMenu::ContextMenu(Div box, MenuBuilder builder, std::source_location where)
    : id_("context-menu", box.interactivity().id ? box.interactivity().id : ElementId::here(where)),
      box_(std::move(box)),
      builder_(std::move(builder)) {
    // The captured trigger is a copy that shares its slot with the member, so the action finds
    // what paint stores there later.
    box_.on_action<ShowContextMenu>([trigger = trigger_](Context& context) {
        if (!trigger.open_from_keyboard(context))
            context.propagate();
    });
}

void ContextMenu::init() {
    register_actions<ShowContextMenu>();
    app().bind_keys({{"shift-f10", ShowContextMenu{}}});
}

LayoutId ContextMenu::request_layout(Context& context) {
    state_ = context.keyed_entity<State>({});
    // The menu has to join the box before the box is moved into the content.
    if (state_->menu)
        box_.child(DeferredMenu(state_->menu, state_->position));
    content_ = std::move(box_);
    return content_.request_layout(context);
}

void ContextMenu::prepaint(Bounds bounds, Context& context) {
    context.set_focus_handle(state_->focus);
    content_.prepaint(context);
    hitbox_ = context.insert_hitbox(bounds);
}

void ContextMenu::paint(Bounds, Context& context) {
    using Painted = ContextMenuTrigger::Painted;
    auto painted = std::make_shared<const Painted>(Painted{builder_, state_, hitbox_, Painted::current});
    *trigger_.slot_ = painted;

    context.on_mouse_event<LongPressEvent>(
        [painted](const LongPressEvent& press, DispatchPhase phase, Context& context) {
            if (phase != DispatchPhase::Bubble || press.phase != TouchPhase::Started ||
                context.default_prevented())
                return;
            // A long press on selectable text is left to the text selection.
            if (painted->hitbox.is_hovered(context) &&
                !base::TextSelection::is_selectable_at(press.position, context)) {
                // Marks the press as taken. Other boxes' listeners test this above, so one press
                // does not open two menus.
                context.prevent_default();
                painted->open_menu(press.position, context);
            }
        });
    context.on_mouse_event<MouseDownEvent>(
        [painted](const MouseDownEvent& press, DispatchPhase phase, Context& context) {
            if (phase == DispatchPhase::Bubble && press.button == MouseButton::Right &&
                painted->hitbox.is_hovered(context)) {
                context.stop_propagation();
                painted->open_menu(press.position, context);
            }
        });

    // Whatever the content paints sees this box as its outer one. With B inside A, B records A and
    // then sets the current box back to A, so a later sibling of B records A as well.
    Painted::current = painted;
    content_.paint(context);
    Painted::current = painted->outer;
}

}  // namespace quorbin::tamsi
