#pragma once

#include "platform/window/host_window.h"

#include <QEvent>

class QDropEvent;
class QMouseEvent;
class QNativeGestureEvent;
class QWheelEvent;
class QWindow;

namespace quorbin::desktop {

/// Translates what a mouse or a trackpad does over one window, dragged files included.
class Pointer {
public:
    Pointer(QWindow& window, HostWindowDelegate& delegate) : window_(window), delegate_(delegate) {}

    /// Returns whether `event` is one of the pointer's.
    bool handle(QEvent& event);

private:
    struct Click {
        MouseButton button = MouseButton::Left;
        Point position;
        std::uint64_t milliseconds = 0;
        int count = 0;
    };

    void press(const QMouseEvent& event);
    void release(const QMouseEvent& event);
    void leave();
    void scroll(const QWheelEvent& event);
    void pinch(const QNativeGestureEvent& event);
    void drag(QDropEvent& event, FileDropEvent::Phase phase);
    void withdraw_files();

    QWindow& window_;
    HostWindowDelegate& delegate_;
    Click last_click_;
    Point position_;
    Qt::MouseButtons held_;
    bool left_while_held_ = false;
    bool dragging_files_ = false;
};

Qt::CursorShape to_cursor_shape(CursorStyle style);

}  // namespace quorbin::desktop
