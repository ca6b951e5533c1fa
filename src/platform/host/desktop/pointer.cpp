/*
 * Turns the Qt events of one window into calls on its delegate. `handle` casts each event by its
 * type and passes it to a handler, which converts it and reports what the delegate can use. The
 * handlers share the last position, the buttons held and the last press, so they rely on events
 * coming in Qt's order. An exit that comes while a button is held waits for the release, and a
 * drag is reported only while it carries local files.
 */
#include "platform/host/desktop/pointer.h"

#include "platform/host/desktop/clipboard.h"
#include "platform/host/desktop/conversions.h"
#include "platform/host/desktop/keyboard.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWindow>

namespace quorbin::desktop {
namespace {

constexpr std::pair<Qt::MouseButton, MouseButton> buttons[] = {
    {Qt::LeftButton, MouseButton::Left},       {Qt::RightButton, MouseButton::Right},
    {Qt::MiddleButton, MouseButton::Middle},   {Qt::BackButton, MouseButton::Back},
    {Qt::ForwardButton, MouseButton::Forward},
};

// With several buttons held, the order of the table decides: left and right together give left.
// Buttons outside the table give nullopt, as no button does.
std::optional<MouseButton> first_button(Qt::MouseButtons held) {
    for (const auto& [flag, button] : buttons) {
        if (held.testFlag(flag))
            return button;
    }
    return std::nullopt;
}

TouchPhase to_phase(Qt::ScrollPhase phase) {
    if (phase == Qt::ScrollBegin)
        return TouchPhase::Started;
    return phase == Qt::ScrollEnd ? TouchPhase::Ended : TouchPhase::Moved;
}

}  // namespace

bool Pointer::handle(QEvent& event) {
    using enum FileDropEvent::Phase;
    switch (event.type()) {
    case QEvent::MouseButtonPress: press(static_cast<QMouseEvent&>(event)); break;
    case QEvent::MouseButtonRelease: release(static_cast<QMouseEvent&>(event)); break;
    // Once the pointer is back inside, no exit is owed, so a later release must not send one. An
    // enter carries a position and buttons too, and is reported as a move.
    case QEvent::Enter: left_while_held_ = false; [[fallthrough]];
    case QEvent::MouseMove: {
        const auto& move = static_cast<QSinglePointEvent&>(event);
        position_ = to_point(move.position());
        held_ = move.buttons();
        delegate_.handle_event(
            MouseMoveEvent{position_, first_button(held_), to_modifiers(move.modifiers())});
        break;
    }
    case QEvent::Leave: leave(); break;
    case QEvent::Wheel: scroll(static_cast<QWheelEvent&>(event)); break;
    case QEvent::NativeGesture: pinch(static_cast<QNativeGestureEvent&>(event)); break;
    case QEvent::DragEnter: drag(static_cast<QDropEvent&>(event), Entered); break;
    case QEvent::DragMove: drag(static_cast<QDropEvent&>(event), Moved); break;
    case QEvent::Drop: drag(static_cast<QDropEvent&>(event), Dropped); break;
    case QEvent::DragLeave: withdraw_files(); break;
    default: return false;
    }
    return true;
}

void Pointer::press(const QMouseEvent& event) {
    const auto button = first_button(event.button());
    if (!button)
        return;
    position_ = to_point(event.position());
    held_ = event.buttons();

    // Qt counts no further than two.
    const QStyleHints& hints = *QGuiApplication::styleHints();
    // Time and distance are measured from the press before, not from the first of the run. With an
    // interval of 400 ms, left presses on one spot at 1000, 1300 and 1600 ms count 1, 2 and 3. The
    // very first press counts 1 either way, since the stored count starts at 0.
    const bool repeats = *button == last_click_.button &&
                         event.timestamp() - last_click_.milliseconds <=
                             static_cast<std::uint64_t>(hints.mouseDoubleClickInterval()) &&
                         (position_ - last_click_.position).magnitude() <=
                             static_cast<float>(hints.mouseDoubleClickDistance());
    last_click_ = {*button, position_, event.timestamp(), repeats ? last_click_.count + 1 : 1};
    delegate_.handle_event(
        MouseDownEvent{*button, position_, to_modifiers(event.modifiers()), last_click_.count});
}

void Pointer::release(const QMouseEvent& event) {
    position_ = to_point(event.position());
    held_ = event.buttons();
    if (const auto button = first_button(event.button())) {
        // A release takes the count of its press, unless another button was pressed since: then it
        // is 1.
        const int count = *button == last_click_.button ? last_click_.count : 1;
        delegate_.handle_event(MouseUpEvent{*button, position_, to_modifiers(event.modifiers()), count});
    }
    // `held_` is up to date by now, so `leave` sends the exit if the last button is up, and goes
    // on waiting if another is held.
    if (left_while_held_)
        leave();
}

void Pointer::leave() {
    // While a button is held, Qt keeps sending this window the pointer's moves, even from outside
    // it, so the exit is put off.
    left_while_held_ = held_ != Qt::NoButton;
    if (left_while_held_)
        return;
    // Qt's leave says nothing of where the pointer went, and the last move may lie anywhere inside, even over
    // what it left from: where it is now tells a leave out of the window from one into a window laid over it.
    const Point now = to_point(window_.mapFromGlobal(QCursor::pos(window_.screen()).toPointF()));
    delegate_.handle_event(MouseExitEvent{now, to_modifiers(QGuiApplication::keyboardModifiers())});
}

void Pointer::scroll(const QWheelEvent& event) {
    ScrollWheelEvent scroll{.position = to_point(event.position()),
                            .modifiers = to_modifiers(event.modifiers()),
                            .phase = to_phase(event.phase()),
                            .has_gesture_phase = event.phase() != Qt::NoScrollPhase};
    if (scroll.has_gesture_phase) {
        scroll.delta = {to_point(event.pixelDelta()), ScrollDelta::Unit::Pixels};
    } else {
        // On X11 the pixel delta depends on the driver; the angle is reliable, and fine enough for a
        // trackpad.
        const auto lines_a_notch = static_cast<float>(QGuiApplication::styleHints()->wheelScrollLines());
        // A notch is an angle of 120: at 3 lines a notch it gives 120 * 3 / 120 = 3 lines, and a
        // finer step of 20 gives 0.5.
        Point lines = to_point(event.angleDelta()) * lines_a_notch / QWheelEvent::DefaultDeltasPerStep;
        // Shift turns a vertical wheel sideways. A delta that already has a horizontal part is
        // left alone, or one that the platform had turned would be turned back.
        if (scroll.modifiers.shift && lines.x == 0)
            std::swap(lines.x, lines.y);
        scroll.delta = {lines, ScrollDelta::Unit::Lines};
    }
    delegate_.handle_event(scroll);
}

void Pointer::pinch(const QNativeGestureEvent& event) {
    PinchEvent pinch{.position = to_point(event.position()), .modifiers = to_modifiers(event.modifiers())};
    switch (event.gestureType()) {
    case Qt::BeginNativeGesture: pinch.phase = TouchPhase::Started; break;
    case Qt::EndNativeGesture: pinch.phase = TouchPhase::Ended; break;
    case Qt::ZoomNativeGesture: pinch.delta = static_cast<float>(event.value()); break;
    default: return;
    }
    delegate_.handle_event(pinch);
}

// Paths are read on entry and on the drop. A move reports none, and relies on `dragging_files_` to
// tell whether the entry was accepted.
void Pointer::drag(QDropEvent& event, FileDropEvent::Phase phase) {
    using enum FileDropEvent::Phase;
    position_ = to_point(event.position());
    FileDropEvent drop{phase, position_};
    if (phase != Moved)
        drop.files.paths = local_paths(*event.mimeData());
    // Qt goes on to report the moves of a drag that was refused, such as one of text.
    if (phase == Moved ? !dragging_files_ : drop.files.paths.empty()) {
        event.ignore();
        return withdraw_files();
    }
    dragging_files_ = phase != Dropped;
    // Never a move: the other program would delete its files.
    event.setDropAction(Qt::CopyAction);
    event.accept();
    delegate_.handle_event(drop);
}

// Clearing the flag while testing it makes a second call do nothing, so an accepted drag is
// withdrawn at most once, and not at all after its drop.
void Pointer::withdraw_files() {
    if (std::exchange(dragging_files_, false))
        delegate_.handle_event(FileDropEvent{FileDropEvent::Phase::Exited, position_});
}

Qt::CursorShape to_cursor_shape(CursorStyle style) {
    // Without a default case, a compiler can warn of a style missing here; the last return is for
    // values outside the enumerators.
    switch (style) {
    case CursorStyle::Arrow: return Qt::ArrowCursor;
    case CursorStyle::IBeam: return Qt::IBeamCursor;
    case CursorStyle::PointingHand: return Qt::PointingHandCursor;
    case CursorStyle::Crosshair: return Qt::CrossCursor;
    case CursorStyle::OpenHand: return Qt::OpenHandCursor;
    case CursorStyle::ClosedHand: return Qt::ClosedHandCursor;
    case CursorStyle::NotAllowed: return Qt::ForbiddenCursor;
    case CursorStyle::DragCopy: return Qt::DragCopyCursor;
    case CursorStyle::ResizeColumn: return Qt::SplitHCursor;
    case CursorStyle::ResizeRow: return Qt::SplitVCursor;
    case CursorStyle::ResizeLeftRight: return Qt::SizeHorCursor;
    case CursorStyle::ResizeUpDown: return Qt::SizeVerCursor;
    case CursorStyle::ResizeUpLeftDownRight: return Qt::SizeFDiagCursor;
    case CursorStyle::ResizeUpRightDownLeft: return Qt::SizeBDiagCursor;
    }
    return Qt::ArrowCursor;
}

}  // namespace quorbin::desktop
