/*
 * Joins a Qt window to the application's delegate: Qt's events go in as keys, touches and changes
 * of state, and scenes come back to be presented. A request for a frame starts a timer, the timer
 * or an input event draws, and once pixels are sent the next frame is held until the X server
 * answers or a deadline passes. Work that must not run inside a Qt call or an update is posted
 * with a zero timer. Once the native window has been destroyed from outside, lost_ stops drawing
 * for good.
 */
#include "platform/host/desktop/desktop_window.h"

#include "platform/host/desktop/conversions.h"
#include "platform/host/desktop/desktop_services.h"
#include "platform/host/desktop/dialogs.h"
#include "platform/host/desktop/keyboard.h"
#include "platform/host/desktop/x11.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QScreen>

namespace quorbin::desktop {
namespace {

using namespace std::chrono_literals;

/// A window manager may report the size of a maximised window this long before it reports the mode.
constexpr auto mode_report_lag = 200ms;
/// A frame waits no longer than this for the server's answer about the frame before, which should come
/// whatever becomes of the window.
constexpr auto answer_patience = 1s;

Qt::WindowStates to_states(WindowMode mode) {
    switch (mode) {
    case WindowMode::Maximized: return Qt::WindowMaximized;
    case WindowMode::Fullscreen: return Qt::WindowFullScreen;
    default: return Qt::WindowNoState;
    }
}

// A corner is its two edges together. With no default case, a compiler can warn when an edge is
// added to the enumeration and not here.
Qt::Edges to_edges(ResizeEdge edge) {
    switch (edge) {
    case ResizeEdge::Top: return Qt::TopEdge;
    case ResizeEdge::TopRight: return Qt::TopEdge | Qt::RightEdge;
    case ResizeEdge::Right: return Qt::RightEdge;
    case ResizeEdge::BottomRight: return Qt::BottomEdge | Qt::RightEdge;
    case ResizeEdge::Bottom: return Qt::BottomEdge;
    case ResizeEdge::BottomLeft: return Qt::BottomEdge | Qt::LeftEdge;
    case ResizeEdge::Left: return Qt::LeftEdge;
    case ResizeEdge::TopLeft: return Qt::TopEdge | Qt::LeftEdge;
    }
    return {};
}

}  // namespace

// Flags, format, screen, size and state are set before setVisible, which creates the native
// window: a surface format set after that would have no effect.
DesktopWindow::DesktopWindow(const WindowOptions& options, WindowBounds bounds, HostWindowDelegate& delegate,
                             Rasterizer& rasterizer)
    : delegate_(delegate),
      presenter_(*this, rasterizer),
      pointer_(*this, delegate),
      touch_([&delegate](const HostEvent& event) { return delegate.handle_event(event); }),
      input_method_(delegate),
      accessibility_(*this, delegate) {
    frame_timer_.setSingleShot(true);
    // Qt's default timer may be some 5% off, which matters at the length of a frame.
    frame_timer_.setTimerType(Qt::PreciseTimer);
    frame_timer_.callOnTimeout([this] { draw_if_requested(); });
    // Started when a touch begins and not stopped when the fingers lift, so hold() may be called
    // after the touch has ended.
    long_press_timer_.setSingleShot(true);
    long_press_timer_.callOnTimeout([this] { touch_.hold(); });
    // Without an answer in time, the window goes on as if it had come, so a silent server cannot
    // hold back frames for ever.
    answer_deadline_.setSingleShot(true);
    answer_deadline_.callOnTimeout([this] { answered(); });

    if (options.decorations == Decorations::Client) {
        setFlag(Qt::FramelessWindowHint);
        QSurfaceFormat translucent;
        translucent.setAlphaBufferSize(8);
        setFormat(translucent);
    }
    set_title(options.title);

    // Both start from the bounds asked for, so that window_bounds() has a windowed rectangle to
    // give even if the window opens maximised.
    windowed_ = settled_windowed_ = to_qt(bounds.bounds).toRect();
    // Null when the centre lies on no screen, such as one since unplugged; the window then keeps
    // the screen Qt gave it.
    if (QScreen* screen = QGuiApplication::screenAt(windowed_.center()))
        setScreen(screen);
    resize(windowed_.size());
    setFramePosition(windowed_.topLeft());
    if (options.min_size)
        setMinimumSize(to_qt(*options.min_size));
    // Equal minimum and maximum sizes are how the window remembers that it is fixed:
    // is_resizable() compares the two.
    if (!options.resizable) {
        setMinimumSize(size());
        setMaximumSize(size());
    }
    setWindowStates(to_states(bounds.mode));
    setVisible(true);

    // Another screen may have another scale.
    connect(
        this, &QWindow::screenChanged, &frame_timer_, [this] { delegate_.bounds_changed(); },
        Qt::QueuedConnection);
    request_frame();
}

// Cases that return true end the event here. Those that break only take note of the change, and
// the event still goes to the pointer and, if unused there, to QWindow for Qt's own handling.
bool DesktopWindow::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: handle_key(static_cast<QKeyEvent&>(*event)); return true;
    case QEvent::InputMethod:
        input_method_.apply(static_cast<QInputMethodEvent&>(*event));
        // Not drawn from here: Qt also sends this from inside the calls that we make after a frame.
        frame_timer_.start(0ms);
        return true;
    case QEvent::InputMethodQuery:
        input_method_.answer(static_cast<QInputMethodQueryEvent&>(*event));
        return true;
    // Text being composed is finished before the pointer sees the press, so that the press acts on
    // settled text.
    case QEvent::MouseButtonPress: input_method_.finish_composition(); [[fallthrough]];
    case QEvent::MouseButtonRelease:
        pointer_.handle(*event);
        draw_if_requested();
        return true;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: handle_touch(static_cast<QTouchEvent&>(*event)); return true;
    case QEvent::Close:
        // Ignoring the event keeps Qt from closing the window; the delegate is told and decides.
        event->ignore();
        delegate_.close_requested();
        return true;
    case QEvent::Expose: exposed(); return true;
    case QEvent::Move:
    case QEvent::Resize: geometry_changed(); break;
    case QEvent::WindowStateChange: mode_changed(); break;
    case QEvent::FocusIn: set_active(true); break;
    case QEvent::FocusOut: set_active(false); break;
    default: break;
    }
    return pointer_.handle(*event) || QWindow::event(event);
}

bool DesktopWindow::nativeEvent(const QByteArray& type, void* message, qintptr* result) {
    if (!lost_ && type == "xcb_generic_event_t" && x11::destroys(message, winId())) {
        lost_ = true;
        frame_timer_.stop();
        // Qt may read events from inside a call of ours.
        QTimer::singleShot(0, &frame_timer_, [this] { delegate_.destroyed(); });
    }
    if (type == "xcb_generic_event_t") {
        // Just the answer to the latest question releases the next frame. If question 7 ran into
        // its deadline and 8 has been asked since, a late 7 is swallowed without ending the wait
        // for 8.
        if (const auto number = x11::answer(message, winId())) {
            if (*number == asked_)
                answered();
            return true;
        }
    }
    return QWindow::nativeEvent(type, message, result);
}

void DesktopWindow::handle_key(const QKeyEvent& event) {
    // Sent before the key itself, and even for a key that yields no keystroke, so the delegate
    // knows the modifiers by the time the key arrives.
    set_modifiers(modifiers_after(event));
    auto keystroke = to_keystroke(event);
    if (!keystroke)
        return;
    if (event.type() == QEvent::KeyPress) {
        delegate_.handle_event(KeyDownEvent{std::move(*keystroke), event.isAutoRepeat()});
        draw_if_requested();
    } else if (!event.isAutoRepeat()) {
        // A held key may arrive as pairs of release and press. Dropping the repeated releases
        // gives many downs and a single up.
        delegate_.handle_event(KeyUpEvent{std::move(*keystroke)});
    }
}

void DesktopWindow::handle_touch(const QTouchEvent& event) {
    if (event.type() == QEvent::TouchCancel)
        return touch_.cancel();
    if (event.type() == QEvent::TouchBegin) {
        input_method_.finish_composition();
        long_press_timer_.start(TouchGestures::long_press_delay);
    }
    // Holds the fingers still down: when one of two lifts the list has one point, and when the
    // last lifts it is empty.
    std::vector<Point> fingers;
    for (const QEventPoint& point : event.points()) {
        if (point.state() != QEventPoint::Released)
            fingers.push_back(to_point(point.position()));
    }
    touch_.update(fingers, std::chrono::milliseconds(event.timestamp()));
}

void DesktopWindow::set_modifiers(Modifiers modifiers) {
    if (std::exchange(modifiers_, modifiers) != modifiers)
        delegate_.handle_event(ModifiersChangedEvent{modifiers});
}

// On the way out, the composition and the modifiers are settled before the delegate hears that the
// window is inactive.
void DesktopWindow::set_active(bool active) {
    if (!active) {
        input_method_.finish_composition();
        set_modifiers({});  // Their release will go to another window.
    }
    if (std::exchange(active_, active) != active)
        delegate_.activation_changed(active);
}

void DesktopWindow::request_frame() {
    frame_requested_ = true;
    schedule_frame();
}

void DesktopWindow::schedule_frame() {
    // No request is lost by returning here: a running timer will draw it, and answered() schedules
    // again if one is outstanding.
    if (frame_timer_.isActive() || awaiting_answer_)
        return;
    // Paces frames from the start of the last one. At 60 Hz the interval is 16.7 ms, so 5 ms after
    // a frame the wait is 11.7, rounded down to 11; after 20 ms it is negative and becomes 0. The
    // floor of 30 Hz also covers a screen that reports a rate of zero.
    const std::chrono::duration<double> interval(1 / std::max(screen()->refreshRate(), 30.0));
    const auto wait = last_frame_ ? interval - (Clock::now() - *last_frame_) : 0s;
    frame_timer_.start(std::max(0ms, std::chrono::floor<std::chrono::milliseconds>(wait)));
}

void DesktopWindow::draw_if_requested() {
    // Input events come here ahead of the timer, which would otherwise fire again for the same
    // frame. A request refused below stays set, for answered() or exposed() to take up.
    frame_timer_.stop();
    // A hidden window waits until it is shown. Only its first frame is drawn while the window manager is at
    // work.
    if (lost_ || !frame_requested_ || awaiting_answer_ || (last_frame_ && !isExposed()))
        return;
    // Cleared before drawing, so that a request made while the frame is drawn counts for the next
    // one.
    frame_requested_ = false;
    last_frame_ = Clock::now();
    delegate_.draw_frame();
    if (active_)
        input_method_.synchronize(position());
}

void DesktopWindow::present(const Scene& scene, const Scene& previous) {
    if (lost_)
        return;
    // When the presenter returns false no answer is asked for, and the next frame has nothing to
    // wait for.
    if (presenter_.present(scene, previous))
        sent();
}

void DesktopWindow::sent() {
    // The next frame waits until the server has shown this one, so that frames do not pile up in a server
    // that is slow to take them; input and timers go on meanwhile, and nothing waits for the answer.
    if (x11::ask_for_answer(winId(), ++asked_)) {
        presenter_.frames_answered();
        awaiting_answer_ = true;
        answer_deadline_.start(answer_patience);
        return;
    }
    // After the events that wait now, which include the release of a key whose frame this is.
    if (presenter_.unsettled() && !std::exchange(settle_posted_, true)) {
        // The timer is the context because, as a member, it is destroyed before the QWindow base:
        // a call still posted is dropped rather than run on a window half gone. The same holds for
        // the other calls posted this way.
        QTimer::singleShot(0, &frame_timer_, [this] {
            settle_posted_ = false;
            if (!lost_)
                presenter_.settle(delegate_.presented_scene());
        });
    }
}

// Reached from the server's answer or from the deadline, whichever is first. A frame requested
// during the wait is scheduled now, still no sooner than the screen's interval allows.
void DesktopWindow::answered() {
    awaiting_answer_ = false;
    answer_deadline_.stop();
    if (frame_requested_)
        schedule_frame();
}

void DesktopWindow::exposed() {
    // Qt sends this event when a window becomes hidden too.
    if (!isExposed())
        return;
    // A frame that was waiting for the window to show is drawn first, so that what is restored
    // next is the newest scene.
    draw_if_requested();
    if (presenter_.restore(delegate_.presented_scene()))
        sent();
}

void DesktopWindow::geometry_changed() {
    if (windowStates() == Qt::WindowNoState) {
        // Suppose a window has long been 800 by 600 and is maximised. The resize to 1920 by 1080
        // comes while Qt still calls it windowed: 800 by 600 moves to settled_windowed_ and the
        // large size to windowed_. If the mode follows 50 ms later, mode_changed() puts 800 by 600
        // back. Changes less than 200 ms apart leave the settled value alone.
        if (const auto now = Clock::now(); now - std::exchange(windowed_changed_, now) > mode_report_lag)
            settled_windowed_ = windowed_;
        windowed_ = {framePosition(), size()};
    }
    delegate_.bounds_changed();
}

void DesktopWindow::mode_changed() {
    // A resize that came before the mode was reported was not recorded, so the geometry is read
    // again here.
    if (mode() == WindowMode::Windowed)
        return geometry_changed();
    if (Clock::now() - windowed_changed_ <= mode_report_lag)
        windowed_ = settled_windowed_;
    delegate_.bounds_changed();
}

// Full screen wins when both flags are set, and a minimised window counts as whichever mode it had
// before.
WindowMode DesktopWindow::mode() const {
    if (windowStates().testFlag(Qt::WindowFullScreen))
        return WindowMode::Fullscreen;
    return windowStates().testFlag(Qt::WindowMaximized) ? WindowMode::Maximized : WindowMode::Windowed;
}

Size DesktopWindow::content_size() const {
    return to_size(size());
}

float DesktopWindow::scale_factor() const {
    return static_cast<float>(devicePixelRatio());
}

Bounds DesktopWindow::bounds() const {
    return to_bounds(frameGeometry());
}

// windowed_ has the frame's origin but the content's size, so only the size grows: 800 by 600 with
// margins of 1 at the left, right and bottom and 30 at the top gives 802 by 631.
WindowBounds DesktopWindow::window_bounds() const {
    if (mode() == WindowMode::Windowed)
        return {WindowMode::Windowed, bounds()};
    // With the frame it has now, which is what callers take off again to learn the size of the content.
    return {mode(), to_bounds({windowed_.topLeft(), windowed_.size().grownBy(frameMargins())})};
}

std::optional<DisplayId> DesktopWindow::display() const {
    return screen() ? std::optional(display_id(*screen())) : std::nullopt;
}

void DesktopWindow::set_title(std::string_view title) {
    setTitle(title.empty() ? QGuiApplication::applicationName() : to_qt(title));
}

void DesktopWindow::set_min_size(Size size) {
    // A new minimum on a fixed window would differ from its maximum and make it count as
    // resizable.
    if (!is_resizable())
        return;
    // Qt may resize the window at once, and this comes from inside a frame.
    QTimer::singleShot(0, &frame_timer_, [this, least = to_qt(size)] {
        setMinimumSize(least);
        // Each side grows separately: 300 by 500 with a least size of 400 by 400 becomes 400 by
        // 500. A maximised window keeps its size.
        if (windowStates() == Qt::WindowNoState && (width() < least.width() || height() < least.height()))
            resize(QWindow::size().expandedTo(least));
    });
}

void DesktopWindow::set_cursor(CursorStyle style) {
    if (std::exchange(cursor_, style) != style)
        setCursor(to_cursor_shape(style));
}

void DesktopWindow::show_keyboard() {
    // The keyboard asks about the field at once, and the field is in the middle of an update.
    QTimer::singleShot(0, &frame_timer_, [] { QGuiApplication::inputMethod()->show(); });
}

void DesktopWindow::activate() {
    bring_to_front(*this);
}

void DesktopWindow::minimize() {
    // The other states are kept, so that bring_to_front can return to them.
    setWindowStates(windowStates() | Qt::WindowMinimized);
}

void DesktopWindow::zoom() {
    // Leaves full screen for a normal window as well.
    setWindowStates(mode() == WindowMode::Windowed ? Qt::WindowMaximized : Qt::WindowNoState);
}

void DesktopWindow::prompt(Prompt prompt, PromptCallback done) {
    // `done` is dropped here without being called.
    if (lost_)
        return;
    show_prompt(*this, prompt, std::move(done));
}

Decorations DesktopWindow::decorations() const {
    return flags().testFlag(Qt::FramelessWindowHint) ? Decorations::Client : Decorations::Server;
}

Tiling DesktopWindow::tiling() const {
    const bool fills_screen = mode() != WindowMode::Windowed;
    return {fills_screen, fills_screen, fills_screen, fills_screen};
}

void DesktopWindow::set_client_inset(float inset) {
    // An inset of 10 at a scale of 1.5 is 15 pixels; a negative one is raised to 0 before it
    // becomes unsigned. The value depends on mode and scale, so the caller must set it again when
    // either changes.
    const auto pixels =
        static_cast<std::uint32_t>(tiling().all() ? 0 : std::max(0, to_pixel(inset * scale_factor())));
    if (std::exchange(client_inset_, pixels) != pixels)
        x11::set_frame_extents(winId(), pixels);
}

void DesktopWindow::start_resize(ResizeEdge edge) {
    // The window manager runs the drag, and the new sizes come back as ordinary resize events.
    startSystemResize(to_edges(edge));
}

}  // namespace quorbin::desktop
