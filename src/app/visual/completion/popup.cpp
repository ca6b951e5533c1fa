#include "app/visual/completion/completion.h"
#include "app/visual/editor/editor.h"
#include "platform/element/deferred.h"
#include "platform/element/div.h"
#include "platform/window/context.h"
#include "tamsi/base/input/actions.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/overlay/positioner.h"
#include "tamsi/component/styled.h"
#include "tamsi/component/theme/theme.h"

#include <fmt/format.h>

namespace quorbin::application::visual::completion {

namespace {

using editor::VisualEditor;
namespace base_input = tamsi::base::input;

/// Between the caret and the popup.
constexpr float caret_gap = 4;
constexpr float window_margin = 8;
constexpr int overlay_priority = 100;

Element row(VisualEditor& editor, const Item& item, std::size_t index, bool picked) {
    const auto& colors = tamsi::theme().colors;
    Div line = h_flex()
                   .flex_row_dir()
                   .id(ElementId("visual-completion", index))
                   .w_full()
                   .px(0.5_rem)
                   .py(0.125_rem)
                   .gap(0.5_rem)
                   .text_sm()
                   .text_color(colors.popover_foreground)
                   .cursor_pointer()
                   .on_mouse_down(MouseButton::Left,
                                  Context::listener(&editor, [index](VisualEditor& self, Context& window) {
                                      window.stop_propagation();
                                      self.accept_completion(index, window);
                                  }));
    if (picked)
        line.bg(colors.list_active_background);
    else
        line.hover(Style().bg(colors.list_hover_background));
    line.child(div()
                   .flex_none()
                   .w(2.75_rem)
                   .text_xs()
                   .text_color(colors.muted_foreground)
                   .child(SharedString(kind_tag(item))))
        .child(div().flex_none().max_w(280_px).truncate().child(SharedString(item.label)));
    if (item.detail)
        line.child(div()
                       .flex_1()
                       .min_w(0_px)
                       .text_xs()
                       .text_color(colors.muted_foreground)
                       .truncate()
                       .child(SharedString(*item.detail)));
    return std::move(line);
}

/// Hangs the popup under the caret where this frame's rows laid it out, or over it where the window has no
/// room below and more above, so that the list never covers the line being typed. What is deferred is
/// prepainted after the rows, so the popup finds a caret that the key or the answer that opened the list
/// moved into text laid out only in this frame, where the last frame's rows knew no such place and would have
/// shown no popup, with nothing to draw the editor again but the next key. While the caret is laid out
/// nowhere, scrolled away, no popup shows.
class BesideCaret final : public ElementNode {
public:
    BesideCaret(Entity<VisualEditor> editor, Element box)
        : editor_(std::move(editor)),
          caret_(std::make_shared<Bounds>()),
          positioner_(
              tamsi::base::RectangleAnchor{.side = tamsi::base::PositionerSide::Bottom, .live = caret_}) {
        positioner_.gap(caret_gap).margin(window_margin).child(std::move(box));
    }

    LayoutId request_layout(Context& context) override { return positioner_.request_layout(context); }

    void prepaint(Bounds bounds, Context& context) override {
        const auto caret = editor_->caret_bounds();
        placed_ = caret.has_value();
        if (!placed_)
            return;
        *caret_ = *caret;
        positioner_.prepaint(bounds, context);
    }

    void paint(Bounds bounds, Context& context) override {
        if (placed_)
            positioner_.paint(bounds, context);
    }

private:
    Entity<VisualEditor> editor_;
    std::shared_ptr<Bounds> caret_;
    tamsi::base::Positioner positioner_;
    bool placed_ = false;
};

}  // namespace

Element render_completion(VisualEditor& editor, Context&) {
    const auto list = shown(*editor.source);
    if (!list)
        return {};
    const auto& colors = tamsi::theme().colors;
    const std::vector<Item>& items = *list->items;
    const std::size_t picked = editor.pick.in(list->list);
    // On the popover surface, as the editor's cards are.
    Div box = v_flex()
                  .id("visual-completions")
                  .occlude()
                  .refine_style(tamsi::popover_style())
                  .min_w(200_px)
                  .max_w(480_px)
                  .py(0.25_rem);
    const std::size_t first = first_row(picked);
    const std::size_t end = std::min(items.size(), first + window_rows);
    for (std::size_t index = first; index < end; ++index)
        box.child(row(editor, items[index], index, index == picked));
    if (items.size() > window_rows)
        box.child(div()
                      .mt(0.25_rem)
                      .pt(0.25_rem)
                      .px(0.5_rem)
                      .border_t(1_px)
                      .border_color(colors.border)
                      .text_xs()
                      .text_color(colors.muted_foreground)
                      .child(SharedString(fmt::format("{} of {}", picked + 1, items.size()))));
    return deferred(BesideCaret(entity_from(&editor), std::move(box)), overlay_priority);
}

Div on_completion_keys(VisualEditor& editor, Div surface) {
    using E = VisualEditor;
    const auto stop_when = [](bool took, Context& window) {
        if (took)
            window.stop_propagation();
    };
    surface
        .capture_action<base_input::MoveUp>(Context::listener(
            &editor, [stop_when](E& self, Context& window) { stop_when(self.move_pick(-1), window); }))
        .capture_action<base_input::MoveDown>(Context::listener(
            &editor, [stop_when](E& self, Context& window) { stop_when(self.move_pick(1), window); }))
        .capture_action<base_input::Enter>(Context::listener(
            &editor,
            [](E& self, const base_input::Enter& enter, Context& window) {
                if (enter.secondary)
                    return;
                if (self.accept_pick(window) || (!enter.shift && self.enter_first_suggestion(window)))
                    window.stop_propagation();
            }))
        .capture_action<base_input::IndentInline>(Context::listener(
            &editor, [stop_when](E& self, Context& window) { stop_when(self.accept_pick(window), window); }))
        .capture_action<base_input::Escape>(Context::listener(
            &editor,
            [stop_when](E& self, Context& window) { stop_when(self.escape_completion(window), window); }))
        .capture_action<base_input::Undo>(
            Context::listener(&editor, [](E& self) { self.dismiss_completion(); }))
        .capture_action<base_input::Redo>(
            Context::listener(&editor, [](E& self) { self.dismiss_completion(); }))
        .on_mouse_up(MouseButton::Left, Context::listener(&editor, [](E& self) {
                         // A drag has ended: the pending key is looked at again.
                         if (self.pending_key)
                             self.notify();
                     }));
    return surface;
}

}  // namespace quorbin::application::visual::completion
