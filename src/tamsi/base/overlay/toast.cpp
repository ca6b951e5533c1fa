/*
 * Lays out a pile of toasts from the heights and width measured in earlier frames. Each render
 * turns the stored heights into offsets and a total height, places the toasts by them, and moves
 * them there with springs. Painting and prepainting write new measurements and the hover flag into
 * the shared state, and ask for another frame only when a value changed. That is how the layout
 * settles after a toast appears or is resized.
 */
#include "tamsi/base/overlay/toast.h"

#include "platform/element/canvas.h"
#include "platform/window/accessibility.h"
#include "platform/window/context.h"
#include "tamsi/base/motion/spring.h"

#include <algorithm>

namespace quorbin::tamsi::base {
namespace {

constexpr Spring travel{.period = std::chrono::milliseconds(400), .epsilon = 0.1f};
constexpr Spring fade{.period = travel.period};
constexpr std::size_t max_visible = 3;
constexpr float collapsed_step = 14;
constexpr float expanded_gap = 14;
/// How much of the width each toast in front takes away.
constexpr float scale_step = 0.05f;

struct StackGeometry {
    /// From the edge that the stack grows from, the newest toast first.
    std::vector<float> offsets;
    float height = 0;
};

// With heights 60, 40 and 40, a collapsed stack gives offsets 0, 14 and 28 and a height of 88, as
// each toast counts as at least as tall as the newest. Expanded, the offsets are 0, 74 and 128 and
// the height is 168.
StackGeometry stack_geometry(const std::vector<float>& heights, bool expanded) {
    StackGeometry geometry;
    float offset = 0;
    for (float height : heights) {
        geometry.offsets.push_back(offset);
        geometry.height =
            std::max(geometry.height, offset + (expanded ? height : std::max(height, heights.front())));
        offset += expanded ? height + expanded_gap : collapsed_step;
    }
    return geometry;
}

}  // namespace

bool ToastStack::grows_upwards() const {
    return anchor_ == Anchor::BottomLeft || anchor_ == Anchor::BottomCenter || anchor_ == Anchor::BottomRight;
}

Element ToastStack::render(Context& context) {
    state_->focused = focus_.contains_focused(context);
    // Drops the heights of toasts that are gone, or the map would grow with each new id.
    std::erase_if(state_->heights,
                  [&](const auto& entry) { return std::ranges::count(items_, entry.first, &Item::id) == 0; });
    std::vector<float> heights;
    // A toast not yet measured gets an entry of 0 here, which its prepaint corrects.
    for (auto item = items_.rbegin(); item != items_.rend(); ++item)
        heights.push_back(state_->heights[item->id]);
    const StackGeometry geometry = stack_geometry(heights, state_->is_expanded());

    // Refined in after the computed height, so a height given by the caller wins.
    const Style given = style();
    base_.relative()
        .h(spring({interactivity().id, "height"}, travel, geometry.height, context))
        .refine_style(given);
    if (focus_)
        base_.track_focus(focus_);
    base_.child(hover_area(geometry.height));
    // Items run from oldest to newest while depth counts down to 0, so the newest toast is the
    // last child and lies in front.
    for (std::size_t depth = items_.size(); Item & item : items_) {
        const float offset = geometry.offsets[--depth];
        // Growing upwards, offsets count from the bottom and are turned into tops. Expanded
        // heights of 60 and 40 make 114 in all, so the newest sits at 54 and the older one at 0.
        base_.child(placed(item, grows_upwards() ? geometry.height - offset - heights[depth] : offset, depth,
                           context));
    }
    return std::move(base_);
}

Element ToastStack::hover_area(float collapsed_height) const {
    auto paint = [state = state_, collapsed_height, upwards = grows_upwards()](Bounds area,
                                                                               Context& context) {
        if (std::exchange(state->width, area.width()) != area.width())
            context.refresh();
        // A stack that is still shrinking must not catch the pointer that has just left it.
        if (!state->is_expanded()) {
            // Keeps the strip at the bottom edge when growing upwards. The shift reads the full
            // height, so it must come before the height is overwritten.
            area.origin.y += upwards ? area.height() - collapsed_height : 0;
            area.size.height = collapsed_height;
        }
        auto set_hovered = [state](bool hovered, Context& context) {
            if (std::exchange(state->hovered, hovered) != hovered)
                context.refresh();
        };
        // The pointer may have gone while the stack was not drawn, and toasts wait for as long as it is
        // hovered.
        if (!area.contains(context.mouse_position()))
            set_hovered(false, context);
        context.on_mouse_event<MouseMoveEvent>(
            [=](const MouseMoveEvent& move, DispatchPhase, Context& context) {
                set_hovered(area.contains(move.position), context);
            });
        context.on_mouse_event<MouseExitEvent>([=](Context& context) { set_hovered(false, context); });
    };
    return canvas(paint).absolute().inset(0_px);
}

Element ToastStack::placed(Item& item, float top, std::size_t depth, Context& context) const {
    const bool expanded = state_->is_expanded();
    const bool shown = expanded || depth < max_visible;
    // At a width of 400, depth 1 narrows by 20, an inset of 10 on each side. From depth 2 on it
    // stays at 40.
    const float narrowing =
        expanded ? 0 : state_->width * scale_step * static_cast<float>(std::min(depth, max_visible - 1));
    const float inset = spring({item.id, "inset"}, travel, narrowing / 2, context);
    auto measure = [state = state_, id = item.id](Bounds bounds, Context& context) {
        if (std::exchange(state->heights[id], bounds.height()) != bounds.height())
            context.refresh();
    };
    // The springs are keyed by the toast's id, so a toast glides on from where it is when its
    // depth changes.
    return div()
        .id(item.id)
        .absolute()
        .left(inset)
        .right(inset)
        .top(spring({item.id, "offset"}, travel, top, context))
        .opacity(spring({item.id, "visibility"}, fade, shown ? 1 : 0, context))
        .when(!shown, [](Div& box) { box.invisible(); })
        .on_prepaint(measure)
        .child(std::move(item.element));
}

Element Toast::render(Context&) {
    return std::move(base_).role(Role::Alert);
}

}  // namespace quorbin::tamsi::base
