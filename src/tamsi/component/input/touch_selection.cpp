/*
 * Shows the drag handles and the edit menu for text that was selected by touch, in a text field or
 * in the window at large. A TouchSelectionOverlay bundles callbacks into the owner of the
 * selection; into_elements asks it for a snapshot and decides which of the two parts to add. The
 * handles ask for newer snapshots in prepaint and on pointer events, and report each step of a
 * drag through on_drag, which for a text field ends in drag_edge. The window's overlay sets no
 * on_drag and so gets the menu alone.
 */
#include "tamsi/component/input/touch_selection.h"

#include "platform/element/deferred.h"
#include "platform/window/app.h"
#include "support/strings.h"
#include "tamsi/base/input/actions.h"
#include "tamsi/base/input/view/context_menu.h"
#include "tamsi/base/input/view/touch.h"
#include "tamsi/base/overlay/positioner.h"
#include "tamsi/base/overlay/priorities.h"
#include "tamsi/base/overlay/root.h"
#include "tamsi/base/selection/text_selection.h"
#include "tamsi/component/controls/button.h"
#include "tamsi/component/controls/separator.h"
#include "tamsi/component/styled.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/translation.h"

namespace quorbin::tamsi {

using base::SelectionEdge;
using base::TextSelection;

namespace {

/// How far a knob stands out from its caret.
constexpr float knob_clearance = 12;

// Prepaint places the handles and their hitboxes, and paint draws them and registers the listeners
// for that frame. Nothing about a drag is stored here: whether one is under way, and for which
// edge, is read from the snapshot.
class SelectionHandles final : public ElementNode {
public:
    // The overlay passed in may be a local of the caller, so it is copied. The listeners share
    // that copy, which keeps it alive for as long as one of them exists.
    explicit SelectionHandles(const TouchSelectionOverlay& overlay)
        : overlay_(std::make_shared<const TouchSelectionOverlay>(overlay)) {}

private:
    struct LaidOutHandle {
        base::TouchHandle handle;
        Hitbox hitbox;
    };

    LayoutId request_layout(Context& context) override {
        return context.request_layout(Style().absolute().layout);
    }

    void prepaint(Bounds, Context& context) override {
        const auto selection = overlay_->snapshot(context);
        // An empty selection is a mere caret with no edges to drag, so it gets no handles, though
        // its menu may still show.
        if (!selection || selection->is_empty())
            return;
        auto add = [&](base::TouchHandle handle, bool visible) {
            // Both tests are needed: the owner says whether the edge is visible in its text, and
            // the caret must also start inside the window.
            if (visible && Bounds{{}, context.viewport_size()}.contains(handle.caret.origin))
                handles_.push_back(
                    {handle, context.insert_hitbox(handle.hit_area(), HitboxBehavior::BlockMouse)});
        };
        add({SelectionEdge::Start, selection->start}, selection->start_visible);
        add({SelectionEdge::End, selection->end}, selection->end_visible);
    }

    void paint(Bounds, Context& context) override {
        for (const auto& [handle, hitbox] : handles_) {
            handle.paint(context.scene(), theme().colors.selection_background.alpha(1));
            overlay_->on_paint(hitbox.bounds, context);
            listen_for_grab(handle.edge, hitbox, context);
        }
        follow_drag(context);
    }

    void listen_for_grab(SelectionEdge edge, const Hitbox& hitbox, Context& context) const {
        auto grab = [overlay = overlay_, edge, hitbox](Point position, DispatchPhase phase,
                                                       Context& context) {
            // Listeners run in more than one dispatch phase. Acting in the bubble phase alone
            // makes one press start one drag.
            if (phase != DispatchPhase::Bubble || !hitbox.bounds.contains(position))
                return;
            context.prevent_default();
            context.stop_propagation();
            overlay->on_drag(edge, TouchPhase::Started, position, context);
        };
        context.on_mouse_event<MouseDownEvent>(
            [grab](const MouseDownEvent& press, DispatchPhase phase, Context& context) {
                if (press.button == MouseButton::Left)
                    grab(press.position, phase, context);
            });
        // The start of a touch drag can grab a handle too, unless its default has already been
        // prevented, in which case another listener has claimed it.
        context.on_mouse_event<TouchDragEvent>(
            [grab](const TouchDragEvent& drag, DispatchPhase phase, Context& context) {
                if (drag.phase == TouchPhase::Started && !context.default_prevented())
                    grab(drag.position, phase, context);
            });
    }

    /// Even while no handle shows: a drag that has scrolled both out of view must still end.
    void follow_drag(Context& context) const {
        // Passes a step on if a drag is under way, and returns whether it did. The edge comes from
        // the current snapshot and not from the handle under the pointer, so the drag goes on when
        // the pointer leaves the hit area.
        auto follow = [overlay = overlay_](TouchPhase step, Point position, DispatchPhase phase,
                                           Context& context) {
            const auto selection = phase == DispatchPhase::Bubble ? overlay->snapshot(context) : std::nullopt;
            if (!selection || !selection->dragging)
                return false;
            overlay->on_drag(*selection->dragging, step, position, context);
            return true;
        };
        context.on_mouse_event<MouseMoveEvent>(
            [follow](const MouseMoveEvent& move, DispatchPhase phase, Context& context) {
                if (move.pressed_button == MouseButton::Left)
                    follow(TouchPhase::Moved, move.position, phase, context);
            });
        context.on_mouse_event<MouseUpEvent>(
            [follow](const MouseUpEvent& release, DispatchPhase phase, Context& context) {
                if (release.button == MouseButton::Left)
                    follow(TouchPhase::Ended, release.position, phase, context);
            });
        context.on_mouse_event<TouchDragEvent>(
            [follow](const TouchDragEvent& drag, DispatchPhase phase, Context& context) {
                // The started phase belongs to listen_for_grab, so it is excluded before follow is
                // called, as that call already moves or ends the drag. Propagation stops only if a
                // handle was being dragged; other touch drags pass through.
                if (drag.phase != TouchPhase::Started && follow(drag.phase, drag.position, phase, context))
                    context.stop_propagation();
            });
    }

    std::shared_ptr<const TouchSelectionOverlay> overlay_;
    // Filled in prepaint and read in paint. When it stays empty, paint draws nothing but still
    // registers the listeners of follow_drag.
    std::vector<LaidOutHandle> handles_;
};

// The row of buttons sits centred above the anchor with a gap of 8. Its own bounds are reported
// through on_paint, as those of the handles are.
Element edit_menu(const TouchSelectionOverlay& overlay, Bounds anchor) {
    const ThemeColor& colors = theme().colors;
    const ButtonCustomColors look{.foreground = colors.popover_foreground,
                                  .hover = colors.accent_background,
                                  .active = colors.accent_background};
    Div row = div()
                  .id(overlay.id)
                  .flex_row_dir()
                  .overflow_hidden()
                  .refine_style(popover_style())
                  .rounded(theme().radius_lg)
                  .on_prepaint(overlay.on_paint);
    for (std::size_t index = 0; index < overlay.items.size(); ++index) {
        const auto& [label, action] = overlay.items[index];
        // The first and last button round their outer corners to match the row. Of three buttons
        // the first gets {true, false, false, true}, the middle one no rounding and the last
        // {false, true, true, false}; a single button is both first and last and rounds all four.
        const bool first = index == 0;
        const bool last = index + 1 == overlay.items.size();
        if (!first)
            row.child(Separator::vertical());
        // The button takes no focus, so a tap leaves it with the text that the action is meant
        // for. The action is copied into the click handler, which therefore does not depend on the
        // overlay.
        row.child(Button(index)
                      .label(label)
                      .custom(look)
                      .large()
                      .h(32_px)
                      .px(0.75_rem)
                      .focusable(false)
                      .rounding(theme().radius_lg)
                      .rounded_corners({first, last, last, first})
                      .on_click([action](Context& context) { action(context); }));
    }
    const base::RectangleAnchor above{anchor, base::PositionerSide::Top, base::PositionerAlign::Center};
    return base::Positioner(above).gap(8).occlude().child(std::move(row));
}

EditMenuItem menu_item(std::string_view key, Handler<> action) {
    return {SharedString(translate(key)), std::move(action)};
}

/// The window's selection draws its own handles.
class WindowTouchSelectionOverlay final : public base::RootPlugin {
public:
    explicit WindowTouchSelectionOverlay(Context& context) {
        // The observer is kept with the plugin, and each change of the window's touch selection
        // makes it render again.
        keep(TextSelection::observe_touch_selection(context, [this] { notify(); }));
    }

    Element render(Context& context) override {
        if (!TextSelection::touch_selection(context))
            return {};
        // Designated initializers must follow the order in which the members are declared, and
        // on_drag is left out on purpose of having no handles.
        const TouchSelectionOverlay overlay{
            .id = "window-touch-selection",
            .snapshot = TextSelection::touch_selection,
            .items = {menu_item("Input.Copy", copy),
                      menu_item("Input.Select All", TextSelection::select_all)},
            .on_paint = TextSelection::register_touch_ui,
        };
        return div().absolute().w(context.viewport_size().width).children(overlay.into_elements(context));
    }

private:
    static void copy(Context& context) {
        // Surrounding whitespace is not copied. If nothing else is selected, the clipboard keeps
        // its content, but the menu closes all the same.
        if (std::string text(trim(TextSelection::selected_text(context))); !text.empty())
            app().write_clipboard(ClipboardItem::from_text(std::move(text)));
        TextSelection::close_edit_menu(context);
    }
};

using namespace base::input;

// The entries follow from the state of the field at the time of the call. An editable field with
// only a caret in some text offers Paste and Select All; a read-only, unmasked one with a part
// selected offers Copy and Select All. A masked field offers neither Cut nor Copy.
std::vector<EditMenuItem> edit_menu_items(const Entity<InputBaseState>& input) {
    // Binds an action to the focus handle of this field, so that it is dispatched there wherever
    // the focus is when the entry is tapped.
    auto dispatch = [focus = input->focus_handle()](AnyAction action) {
        return [=](Context& context) { context.dispatch_action(action, focus); };
    };
    const auto can = context_menu_capabilities(*input);
    const bool copyable = can.has_selection && !can.masked;
    std::vector<EditMenuItem> items;
    if (copyable && input->is_editable())
        items.push_back(menu_item("Input.Cut", dispatch(Cut{})));
    if (copyable) {
        // Hiding the menu is a second step after the dispatched copy, since copying itself changes
        // neither the text nor the selection.
        items.push_back(menu_item("Input.Copy", [input, copy = dispatch(Copy{})](Context& context) {
            copy(context);
            input.update(set_edit_menu_visible, false);
        }));
    }
    if (input->is_editable())
        items.push_back(menu_item("Input.Paste", dispatch(Paste{})));
    // Left out when all is selected already. In an empty field the caret's range {0, 0} equals the
    // whole text, so the entry is missing there too.
    if (input->selections().active_range() != Range{0, input->text().size()})
        items.push_back(menu_item("Input.Select All", [input] { input.update(select_all_from_edit_menu); }));
    return items;
}

// The edge matters only at the start; later steps rely on the one that begin_edge_drag was given.
// A phase other than Started or Moved ends the drag.
void drag_edge(InputBaseState& state, SelectionEdge edge, TouchPhase phase, Point pointer) {
    if (phase == TouchPhase::Started)
        begin_edge_drag(state, edge, pointer);
    else if (phase == TouchPhase::Moved)
        update_edge_drag(state, pointer);
    else
        end_edge_drag(state);
}

}  // namespace

void TouchSelectionOverlay::init() {
    base::Root::register_plugin<WindowTouchSelectionOverlay>();
}

Elements TouchSelectionOverlay::into_elements(Context& context) const {
    Elements elements;
    const auto selection = snapshot(context);
    if (!selection)
        return elements;
    // Added even for an empty selection or one scrolled out of view, because this element also
    // follows and ends a running drag.
    if (on_drag)
        elements.push_back(deferred(SelectionHandles(*this), base::popup_priority));
    if (const auto bounds = selection->bounds(); bounds && selection->menu_shown && !items.empty()) {
        // Room for the knobs above and below the selection. One that reaches from 100 to 120 is
        // treated as 88 to 132, so with the gap of 8 the menu ends at 80; for a bare caret it ends
        // at 92.
        const float clearance = selection->is_empty() ? 0 : knob_clearance;
        elements.push_back(deferred(edit_menu(*this, bounds->dilate(Edges{clearance, 0, clearance, 0})),
                                    base::popup_priority));
    }
    return elements;
}

Elements touch_selection_elements(const Entity<InputBaseState>& input, Context& context) {
    if (!touch_selection(*input))
        return {};
    // The callbacks hold the input itself rather than a reference to the parameter, so they remain
    // usable in events after this function has returned. The entries are built anew in each call.
    const TouchSelectionOverlay overlay{
        .id = {"input-touch-selection", input.id()},
        .snapshot = [input](Context&) { return touch_selection(*input); },
        .items = edit_menu_items(input),
        .on_drag = [input](SelectionEdge edge, TouchPhase phase,
                           Point pointer) { input.update(drag_edge, edge, phase, pointer); },
    };
    return overlay.into_elements(context);
}

}  // namespace quorbin::tamsi
