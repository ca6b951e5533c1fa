/*
 * Turns key actions and the accessibility click into requests to open, close or confirm, and moves
 * the focus along with them. Nothing here changes `open`: the handlers ask the owner through
 * `on_open_change` and go on acting on the value they were rendered with. The bindings made in
 * `init` name the key context that the constructor sets, so the two strings must agree.
 */
#include "tamsi/base/controls/select.h"

#include "platform/window/app.h"
#include "tamsi/base/actions.h"

namespace quorbin::tamsi::base {

void Select::init() {
    app().bind_keys({
        {"space", Confirm{}, "Select && !Input"},
        {"up", SelectUp{}, "Select"},
        {"down", SelectDown{}, "Select"},
        {"enter", Confirm{}, "Select"},
        {"cmd-enter", Confirm{.secondary = true}, "Select"},
        {"escape", Cancel{}, "Select"},
    });
}

Select::Select(ElementId id) : WithDiv(id) {
    base_.key_context("Select");
}

void Select::Behavior::enter_list(Context& context) const {
    // A list that is already open is only focused, without a second request to open it.
    if (!open)
        on_open_change(true, context);
    if (content)
        context.focus(content);
}

void Select::Behavior::close(Context& context) const {
    on_close(context);
    on_open_change(false, context);
    if (trigger)
        context.focus(trigger);
}

Element Select::render(Context&) {
    // The handlers share this one block, which outlives the Select. Its fields are moved out, so a
    // Select is good for one render.
    const auto select = std::make_shared<const Behavior>(std::move(behavior_));
    if (!select->disabled) {
        if (select->trigger)
            base_.track_focus(select->trigger.tab_stop(true));
        base_.on_accessibility_action(AccessibilityAction::Click, [select](Context& context) {
            select->open ? select->close(context) : select->enter_list(context);
        });
    }
    const auto on_arrow = [select](Context& context) {
        if (!select->disabled)
            select->enter_list(context);
        context.propagate();
    };
    return std::move(base_)
        .role(Role::ComboBox)
        .aria_expanded(select->open)
        .aria_disabled(select->disabled)
        .on_action<SelectUp>(on_arrow)
        .on_action<SelectDown>(on_arrow)
        .on_action<Confirm>([select](Context& context) {
            if (select->disabled)
                return context.propagate();
            if (select->open)
                select->on_confirm(context);
            select->enter_list(context);
        })
        .on_action<Cancel>(
            [select](Context& context) { select->open ? select->close(context) : context.propagate(); });
}

}  // namespace quorbin::tamsi::base
