#include "tamsi/component/dialog/dialog.h"

#include "platform/element/anchored.h"
#include "platform/element/deferred.h"
#include "platform/ui.h"
#include "tamsi/base/overlay/positioner.h"
#include "tamsi/base/overlay/priorities.h"
#include "tamsi/component/scroll/scrollable.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/window/layer_parts.h"
#include "tamsi/component/window/window_ext.h"
#include "tamsi/component/window/window_state.h"

namespace quorbin::tamsi {
namespace {

constexpr float window_margin = 16;
/// How much lower each dialog lies than the one beneath it.
constexpr float stack_step = 16;
/// A press in this band may be meant for the title bar.
constexpr float title_bar_height = 34;
/// Room for the focus rings of the controls at the edges of a box that clips.
constexpr float ring_room = 3;

/// Shows its child up to `distance` above its place while it enters, but never above `min_top`.
class EntranceSurface final : public ElementNode {
public:
    EntranceSurface(Element child, float distance, float min_top, float progress)
        : child_(std::move(child)), distance_(distance), min_top_(min_top), progress_(progress) {}

private:
    LayoutId request_layout(Context& context) override { return child_.request_layout(context); }

    void prepaint(Bounds bounds, Context& context) override {
        const float shift = std::max(std::min(bounds.top() - min_top_, distance_), 0.0f);
        context.with_element_offset({0, -shift * (1 - std::clamp(progress_, 0.0f, 1.0f))},
                                    [&] { child_.prepaint(context); });
    }

    void paint(Bounds, Context& context) override { child_.paint(context); }

    Element child_;
    float distance_;
    float min_top_;
    float progress_;
};

void swallow_input(Div& surface, const FocusHandle& focus) {
    auto stop = [](Context& context) { context.stop_propagation(); };
    surface.track_focus(focus)
        .capture_any_mouse_down(stop)
        .capture_any_mouse_up(stop)
        .capture_key_down([](Context& context) {
            context.prevent_default();
            context.stop_propagation();
        })
        .child(div().absolute().inset(0_px).occlude().on_any_mouse_down(stop).on_scroll_wheel(stop));
    surface.interactivity().listen(DispatchPhase::Capture, Handler<KeyUpEvent>(stop));
}

Element corner_close_button(Edges padding) {
    auto distance = [](float side) { return std::max(8.0f, side - 10); };
    return base::DialogClose()
        .absolute()
        .top(distance(padding.top))
        .inset_e(distance(padding.right))
        .trigger(layer_close_button().small());
}

}  // namespace

base::Transition Dialog::motion_transition() const {
    if (options_.motion == DialogMotion::Instant || app().reduce_motion())
        return {};
    if (options_.motion == DialogMotion::Default)
        return {.duration = dialog_animation_duration,
                .easing = base::CubicBezier(1.0f / 3, 0.72f, 2.0f / 3, 1)};
    return {.duration = theme().motion.duration_normal, .easing = theme().motion.enter_curve};
}

Element Dialog::render(Context& context) {
    if (trigger_)
        return render_trigger();

    const Bounds area = Bounds{{}, context.viewport_size()}.inset(context.client_insets());
    Div host = div().id("dialog").w(area.width()).h(area.height());
    if (!place_.closing)
        host.occlude();
    if (place_.draws_overlay)
        host.child(
            div().absolute().inset(0_px).bg(theme().tokens.overlay.background).opacity(place_.progress));
    host.child(base_dialog(area).content(positioned_surface(area, context)));
    // Deferred like the surfaces, so that it dims and blocks the dialogs beneath it too.
    return deferred(anchored().position(area.origin).child(std::move(host)),
                    base::dialog_priority + static_cast<int>(place_.stack_index));
}

Element Dialog::render_trigger() {
    return base::DialogTrigger(std::move(trigger_))
        .on_open([options = options_, style = style()](Context& context) {
            open_dialog(context, [options, style](Dialog& dialog, Context&) {
                dialog.refine_style(style).options_ = options;
            });
        });
}

base::Dialog Dialog::base_dialog(Bounds area) const {
    const bool open = !place_.closing;
    base::Dialog dialog =
        is_alert_ ? base::AlertDialog() : base::Dialog().overlay_closable(options_.overlay_closable);
    dialog.left(area.left())
        .top(area.top())
        .w(area.width())
        .h(area.height())
        .instance(std::to_underlying(place_.id))
        .layer(place_.stack_index)
        .focus_handle(place_.focus_handle)
        .accessibility_label(title_.plain_text)
        .accessibility_description(description_text_)
        .modal(place_.active)
        .skip_focus_trap(!open)
        .use_key_context(options_.keyboard && open)
        .overlay_top(title_bar_height);
    if (!open)
        return dialog;
    if (options_.overlay)
        dialog.overlay(div().absolute().size_full());
    return std::move(dialog)
        .on_ok(options_.buttons.on_ok.call)
        .on_cancel(options_.buttons.on_cancel.call)
        .on_close(options_.buttons.on_close)
        // By id, for a handler may have opened another dialog above this one, or closed it already.
        .request_close([id = place_.id](bool confirmed, Context& context) {
            WindowState::of(context).update(&WindowState::close_dialog, id,
                                            confirmed ? FocusReturn::AfterExit : FocusReturn::AtOnce,
                                            context);
        });
}

Element Dialog::positioned_surface(Bounds area, Context& context) {
    const Size room = area.inset(window_margin).size;
    const float width = std::min({options_.width, options_.max_width.value_or(options_.width), room.width});
    const float stacking = stack_step * static_cast<float>(place_.stack_depth);
    Element surface = base::text_selection_scope(
        place_.selection_scope,
        this->surface(context).w(width).max_h(std::max(room.height - stacking, 0.0f)));

    float top =
        stacking + (options_.centered ? area.height() / 2 : options_.margin_top.value_or(area.height() / 10));
    if (options_.motion == DialogMotion::Default)
        top *= place_.progress;
    else if (options_.motion == DialogMotion::Entrance)
        surface = EntranceSurface(std::move(surface), theme().motion.dialog_offset * context.rem_size(),
                                  area.top() + window_margin, place_.progress);

    const base::PointAnchor anchor{area.origin + Point{(area.width() - width) / 2, top},
                                   options_.centered ? Anchor::LeftCenter : Anchor::TopLeft};
    return base::Positioner(anchor).margin(window_margin).child(std::move(surface));
}

Div Dialog::surface(Context& context) {
    const Edges padding = inner_padding(style(), context);
    const Hsla shade = colors::black.alpha(0.1f * place_.progress);
    Div surface = quorbin::v_flex()
                      .id("surface")
                      .occlude()
                      .bg(theme().tokens.background.background)
                      .border()
                      .border_color(theme().colors.border)
                      .rounded(theme().radius_lg)
                      .min_h(6_rem)
                      .gap(std::max(padding.top, 8.0f))
                      .refine_style(style())
                      .paddings({.top = padding.top, .bottom = padding.bottom})
                      // It lags behind the backdrop as it comes, and leads as it goes.
                      .opacity(place_.progress * place_.progress)
                      .shadow({{shade, {0, 20}, 25, -5}, {shade, {0, 8}, 10, -6}})
                      .child(body(padding, context));
    if (footer_)
        surface.child(div().pl(padding.left).pr(padding.right).child(std::move(footer_)));
    if (options_.close_button)
        surface.child(corner_close_button(padding));
    if (place_.closing)
        swallow_input(surface, place_.focus_handle);
    return surface;
}

Div Dialog::body(Edges padding, Context& context) {
    const Style indented = Style().pl(padding.left).pr(padding.right);
    Div column = quorbin::v_flex().flex_1().overflow_hidden().py(ring_room).my(-ring_room).gap_y(0.5_rem);
    if (header_)
        column.child(div().refine_style(indented).child(std::move(header_)));
    if (title_.element)
        column.child(DialogTitle().refine_style(indented).child(std::move(title_.element)));
    if (options_.content) {
        DialogContent content = DialogContent().refine_style(indented).gap(padding.bottom);
        options_.content(content, context);
        column.child(std::move(content));
    }
    if (!child_list().empty()) {
        Div scrolled =
            quorbin::v_flex().size_full().py(ring_room).refine_style(indented).children(take_children());
        column.child(div().flex_1().overflow_hidden().my(-ring_room).child(Scrollable(std::move(scrolled))));
    }
    return column;
}

}  // namespace quorbin::tamsi
