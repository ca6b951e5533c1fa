/*
 * Carries a box through the passes of a frame: layout joins its behavior to remembered state and
 * lays the expected state styles over its own, prepaint inserts the hitbox and places the content,
 * and paint corrects the styles and adds listeners. The order matters, since prepaint and paint
 * rely on `displayed_` from layout, and paint needs the hitbox from prepaint. What the passes
 * share lives in the behavior, which is null for a box that only has a look. Group names are
 * resolved through a stack that holds the boxes whose content is being laid out or prepainted.
 */
#include "platform/element/autoscroll.h"
#include "platform/element/behavior.h"
#include "platform/element/box_painting.h"
#include "platform/window/window.h"
#include "support/verify.h"

#include <bit>

namespace quorbin {

namespace {

/// Makes an element's group, if it is one, known to what is built inside it.
class GroupScope {
public:
    // A null element or one without a group leaves the stack alone; `entered_` makes the
    // destructor pop only what was pushed here.
    explicit GroupScope(const Behavior* element) : entered_(element && element->group) {
        if (entered_)
            open_groups.push_back(element);
    }
    // A copy would pop a second time for a single push.
    GroupScope(const GroupScope&) = delete;
    ~GroupScope() {
        if (entered_)
            open_groups.pop_back();
    }

    /// The innermost group of that name; null if there is none.
    static std::shared_ptr<const Behavior> find(ElementId name) {
        // Goes from the back, where the group entered last is: with a, b and a again open, a
        // search for a finds the inner one.
        for (auto group = open_groups.rbegin(); group != open_groups.rend(); ++group) {
            if ((*group)->group == name)
                return (*group)->shared_from_this();
        }
        return nullptr;
    }

private:
    // One stack for all scopes, so they must end in the reverse order of their start. It owns
    // nothing.
    static inline std::vector<const Behavior*> open_groups;
    bool entered_;
};

bool scrolls(const LayoutStyle& layout) {
    return layout.overflow_x == Overflow::Scroll || layout.overflow_y == Overflow::Scroll;
}

bool clips(const LayoutStyle& layout) {
    return layout.overflow(Axis::Horizontal) != Overflow::Visible ||
           layout.overflow(Axis::Vertical) != Overflow::Visible;
}

void with_text_of(const Style& style, Context& context, FunctionRef<void()> body) {
    // An empty refinement changes nothing, so the body runs under the text style already in force.
    if (style.text == TextStyleRefinement{})
        body();
    else
        context.with_text_style(style.text, body);
}

void with_clip_of(const Style& style, Bounds bounds, Context& context, FunctionRef<void()> body) {
    if (!clips(style.layout))
        return body();
    context.with_content_mask(
        style.overflow_mask(bounds, context.content_mask(), context.rem_size(), context.scale_factor()),
        body);
}

std::shared_ptr<const Behavior> group_of(const Behavior& element, ElementId name, Context& context) {
    // The element's own group is not on the stack yet, as `request_layout` opens its scope after
    // `restore`, so it is matched here. The empty owner gives a pointer that is not null but
    // counts no reference.
    if (name == element.group)
        return {std::shared_ptr<void>(), &element};  // Owning itself, it would never be freed.
    auto group = GroupScope::find(name);
    // A group outside a cached view has a new hitbox in each frame.
    if (group && group->redraw.id() != element.redraw.id())
        ++Window::of(context).unrepeatable_draws;
    return group;
}

/// Connects an element with what it remembers, and finds its groups and the styles to lay it out with.
void restore(Behavior& element, ElementId id, Style& style, Context& context) {
    // An element without an id goes on with a null `state`, which later steps have to test for.
    if (id)
        element.state = &context.element_state<InteractionState>();
    else if (element.needs_id())
        panic("a box that takes clicks, drags, hover reports, a tooltip or the focus needs an id");
    // Has to be set before the groups are looked up, because `group_of` compares it with the token
    // of the group.
    element.redraw = context.redraw_token();

    // A handle from `track_focus` wins. Otherwise one is made the first time and kept in the
    // state, so that later frames find the same one.
    if (element.focusable && !element.focus) {
        if (!element.state->focus)
            element.state->focus = FocusHandle::create();
        element.focus = element.state->focus;
    }
    if (element.tab_index)
        element.focus.tab_index(*element.tab_index);
    if (element.tab_stop)
        element.focus.tab_stop(*element.tab_stop);

    // A tracked handle wins here too. A scrolling box with neither that nor an id gets no handle,
    // and its content is placed without an offset.
    if (element.state && !element.scroll && scrolls(style.layout)) {
        if (!element.state->scroll)
            element.state->scroll.emplace();
        element.scroll = element.state->scroll;
    }

    for (Behavior::StateStyle& state_style : element.state_styles) {
        if (state_style.group_name)
            state_style.group = group_of(element, state_style.group_name, context);
    }
    // This frame's hitbox is inserted only in prepaint, so these styles are a forecast that
    // `correct_styles` checks in paint.
    element.apply_styles(element.expected_styles(context), style);
}

/// Puts right what layout had to guess about the pointer.
void correct_styles(Behavior& element, Style& style, Context& context) {
    const StyleMask mask = element.current_styles(context);
    // Stored before the early return, so that the state holds the mask of this frame even if the
    // forecast was right.
    if (element.state)
        element.state->styles = mask;
    if (mask == element.applied_styles)
        return;
    // `apply_styles` changes `style` in place, so the comparison below needs a copy from before.
    const Style guessed = style;
    element.apply_styles(mask, style);
    // Other changes show in this very paint, but layout and text were measured with the forecast
    // and need a new frame. Without state there is nowhere to keep the mask, so none is requested.
    if (element.state && (guessed.layout != style.layout || guessed.text != style.text))
        context.request_animation_frame();
}

void add_accessibility_actions(Behavior& element, Bounds bounds, Context& context) {
    auto& actions = element.accessible->actions;
    // An action the element was given itself takes precedence over the default click or focus of
    // the same kind.
    const auto lacks = [&](AccessibilityAction action) {
        return std::ranges::none_of(actions, [&](const auto& given) { return given.first == action; });
    };
    if (!element.clicks.empty() && lacks(AccessibilityAction::Click)) {
        // Holding the element by a shared pointer keeps its click handlers alive for as long as
        // the action is.
        context.on_accessibility_action(AccessibilityAction::Click,
                                        [self = element.shared_from_this(), bounds](Context& context) {
                                            self->click(ClickEvent::from_keyboard(bounds), context);
                                        });
    }
    if (element.focus && lacks(AccessibilityAction::Focus))
        context.on_accessibility_action(AccessibilityAction::Focus,
                                        [focus = element.focus](Context& context) { context.focus(focus); });
    for (const auto& [action, handler] : actions)
        context.on_accessibility_action(action, handler);
}

void with_accessibility_of(Behavior* element, Bounds bounds, Context& context, FunctionRef<void()> body) {
    // The body runs in either case; only the node around it is left out.
    if (!element || !element->accessible || !element->accessible->has_role || !context.accessibility_active())
        return body();
    // Moves the node out, so it can be handed over once; the actions stay behind for the callback
    // below.
    AccessibilityNode node = std::move(element->accessible->node);
    node.bounds = bounds * context.scale_factor();
    // A null `state` means that `restore` found no element id. An id the node already has is kept.
    if (!element->state && node.id == 0)
        node.id = accessibility_id_at(bounds, node.role, context);
    context.with_accessibility_node(std::move(node), [&] {
        add_accessibility_actions(*element, bounds, context);
        body();
    });
}

}  // namespace

// Chains the role and the bits of the four edges to the current element id. The same role in the
// same place gives the same id in the next frame, while a box that moves even slightly gets
// another. Two nodes with equal role, bounds and parent id would share one.
AccessibilityId accessibility_id_at(Bounds bounds, Role role, const Context& context) {
    ElementId id = context.element_id().child(std::to_underlying(role));
    for (const float edge : {bounds.left(), bounds.top(), bounds.right(), bounds.bottom()})
        id = id.child(std::bit_cast<std::uint32_t>(edge));
    return id.digest();
}

LayoutId InteractiveNode::request_layout(Context& context) {
    // The hitbox for a cursor and the handle for scrolling are kept in the behavior, so such a box
    // needs one even if no setter made it.
    if (style().box.cursor || scrolls(style().layout))
        interactivity_.behavior();
    Behavior* behavior = interactivity_.behavior_.get();
    if (behavior)
        restore(*behavior, interactivity_.id, style(), context);

    // Read after `restore`, since a state style may change `display`. When false, the later passes
    // return at once, leaving the box without hitbox and listeners.
    displayed_ = style().layout.display != BoxDisplay::None;
    if (!displayed_)
        return context.request_layout(style().layout);
    const GroupScope group(behavior);
    with_text_of(style(), context, [&] { layout_ = request_content_layout(context); });
    return layout_;
}

void InteractiveNode::prepaint(Bounds bounds, Context& context) {
    if (!displayed_)
        return;
    Behavior* behavior = interactivity_.behavior_.get();
    if (behavior) {
        if (behavior->focus)
            context.set_focus_handle(behavior->focus);
        if (!behavior->key_context.empty())
            context.set_key_context(std::move(behavior->key_context));
        if (behavior->needs_hitbox() || style().box.cursor) {
            // An invisible box keeps its hitbox but loses its own choice of `blocking`.
            const bool invisible = style().box.visibility == Visibility::Hidden;
            behavior->hitbox =
                context.insert_hitbox(bounds, invisible ? HitboxBehavior::Normal : behavior->blocking);
        }
    }

    // The scope from layout has ended, yet some content, such as the items of a list, is built
    // only in prepaint and looks for its groups then.
    const GroupScope group(behavior);
    with_accessibility_of(behavior, bounds, context, [&] {
        with_text_of(style(), context, [&] {
            with_clip_of(style(), bounds, context, [&] { prepaint_scrolled(bounds, context); });
        });
    });

    if (!behavior)
        return;
    // Emptying the member first makes each hook run once, and lets a hook add another without
    // disturbing this loop.
    for (const auto& hook : std::exchange(behavior->prepaint_hooks, {}))
        hook(bounds, context);
    if (behavior->tooltip)
        behavior->state->tooltip.prepaint(context);
}

void InteractiveNode::prepaint_scrolled(Bounds bounds, Context& context) {
    const ScrollHandle* scroll = scroll_handle();
    if (!scroll)
        return prepaint_content(bounds, {}, context);

    const Size content = content_size(bounds, context);
    const Point offset = scroll->settle(bounds, content, child_bounds(context));
    // Only the placement is snapped to device pixels; the handle keeps its exact offset.
    follow_autoscroll(
        bounds, context,
        [&] { prepaint_content(bounds, snap_to_device(offset, context.scale_factor()), context); },
        [&](Point delta) {
            // In a box that scrolls only vertically, a delta of (5, 20) becomes (0, 20).
            for (const Axis axis : {Axis::Horizontal, Axis::Vertical}) {
                if (style().layout.overflow(axis) != Overflow::Scroll)
                    delta[axis] = 0;
            }
            scroll->scroll_by(delta);
            // Measured from the settled offset, so the caller learns what the handle made of
            // `delta`, not what was asked.
            return scroll->offset() - offset;
        });
}

void InteractiveNode::paint(Bounds bounds, Context& context) {
    if (!displayed_)
        return;
    Behavior* behavior = interactivity_.behavior_.get();
    if (behavior) {
        // Comes before `paint_box`, which is given the corrected style.
        correct_styles(*behavior, style(), context);
        behavior->watch_styles(context);
    }
    paint_box(style(), bounds, context, [&] {
        with_text_of(style(), context, [&] {
            if (behavior)
                behavior->add_listeners(style(), context);
            with_clip_of(style(), bounds, context, [&] { paint_content(bounds, context); });
        });
    });
}

LayoutId InteractiveNode::request_content_layout(Context& context) {
    return context.request_layout(style().layout);
}

Size InteractiveNode::content_size(Bounds, Context& context) {
    return context.layout_tree().scrollable_size(layout_);
}

const ScrollHandle* InteractiveNode::scroll_handle() const {
    const Behavior* behavior = interactivity_.behavior_.get();
    return behavior && behavior->scroll ? &*behavior->scroll : nullptr;
}

const Hitbox* InteractiveNode::hitbox() const {
    const Behavior* behavior = interactivity_.behavior_.get();
    return behavior && behavior->hitbox ? &behavior->hitbox : nullptr;
}

Bounds InteractiveNode::content_bounds(Bounds bounds, Context& context) {
    return style().layout.content_bounds(bounds, context.rem_size(), context.scale_factor());
}

}  // namespace quorbin
