/*
 * Drives a window of the headless host as a user would, and reads back what it shows. Input goes
 * to the window's delegate as host events, and the host then settles, so that a test looks at a
 * finished state. Elements and texts are found among the sightings of the shown frame, which are
 * there to read because `use_window` turns inspection on. Colours come from painting the presented
 * scene again into a buffer of device pixels. Calls that need the window go through `context`,
 * which throws if there is none.
 */
#include "ui_testing/ui_test.h"

#include "os/files.h"
#include "os/worker_pool.h"
#include "platform/host/raster/rasterizer.h"
#include "platform/paint/image_codec.h"
#include "platform/window/window.h"
#include "support/segmentation.h"
#include "support/strings.h"
#include "testing/results.h"

#include <ostream>
#include <utility>

namespace quorbin {

// GoogleTest finds these printers by the namespace of their argument, so they stand beside the
// types and not in `test`.
void PrintTo(Point point, std::ostream* stream) {
    *stream << fmt::format("({}, {})", point.x, point.y);
}

void PrintTo(Size size, std::ostream* stream) {
    *stream << fmt::format("{} x {}", size.width, size.height);
}

void PrintTo(Bounds bounds, std::ostream* stream) {
    *stream << fmt::format("{} x {} at ({}, {})", bounds.width(), bounds.height(), bounds.left(),
                           bounds.top());
}

}  // namespace quorbin

namespace quorbin::test {
namespace {

// Searches from the back, so that of several matches the one recorded last is given.
std::optional<Bounds> last_sighting(const Context& context, FunctionRef<bool(const Sighting&)> is_wanted) {
    const auto& sightings = Window::of(context).shown.sightings;
    auto found = std::find_if(sightings.rbegin(), sightings.rend(), is_wanted);
    return found == sightings.rend() ? std::nullopt : std::optional(found->bounds);
}

/// The device pixels of a scene inside `area`, painted alone.
struct Painted {
    PixelRect spot;
    float scale = 1;
    // The width of the whole scene, not of the spot: `pixels` covers the scene, and `at` takes
    // scene coordinates. Pixels outside the spot are not asked of the rasterizer.
    int width = 0;
    std::vector<std::uint32_t> pixels;

    /// The colour at device pixel (`x`, `y`) inside the spot, as 0xRRGGBB.
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width + x] & 0xffffff;
    }
};

Painted paint(const Scene& scene, Bounds area) {
    const PixelRect whole = scene.pixel_bounds();
    Painted painted;
    painted.scale = scene.scale_factor();
    painted.width = whole.width();
    painted.pixels.resize(static_cast<std::size_t>(whole.width()) * whole.height());
    const float scale = painted.scale;
    // Logical units become device pixels, with fractions cut off, and are clipped to the scene: a
    // left edge of 10.6 at scale 2 becomes pixel 21. An area wholly outside gives a spot whose
    // edges cross, over which the callers' loops do not run.
    painted.spot = {std::max(static_cast<int>(area.left() * scale), 0),
                    std::max(static_cast<int>(area.top() * scale), 0),
                    std::min(static_cast<int>(area.right() * scale), whole.width()),
                    std::min(static_cast<int>(area.bottom() * scale), whole.height())};
    Rasterizer().paint(scene,
                       {reinterpret_cast<std::uint8_t*>(painted.pixels.data()), whole.width(), whole.height(),
                        whole.width() * 4},
                       {&painted.spot, 1});
    return painted;
}

}  // namespace

void UiTest::open(FunctionRef<AnyView(Context&)> make_root, Size size) {
    use_window(must(app().open_window({.bounds = WindowBounds{.bounds = {{}, size}}}, make_root)));
}

void UiTest::show(std::function<Element(Context&)> render, Size size) {
    open([&](Context&) { return make_entity<FunctionView>(std::move(render)); }, size);
}

// A window's first use switches inspection on and asks for a new frame, as the one before was
// drawn without it. Turning back to a window already inspected asks for none.
void UiTest::use_window(WindowHandle handle) {
    window_ = handle;
    if (!std::exchange(Window::of(context()).inspected, true))
        context().refresh();
    settle();
}

Context& UiTest::context() const {
    if (!window_)
        throw std::runtime_error("the window is not open");
    return *window_.get();
}

HeadlessWindow& UiTest::window() const {
    return static_cast<HeadlessWindow&>(context().host_window());
}

void UiTest::update(FunctionRef<void(Context&)> change) {
    context().handle().update(change);
    settle();
}

// The host is told before the thread is blocked, so that no settle waits for a thread that cannot
// finish. The job owns the future and sleeps until the gate is opened.
UiTest::DropThreadHold::DropThreadHold(HeadlessHost& host) : host_(host) {
    host_.hold_drop_thread();
    os::drop_jobs().submit([held = gate_.get_future()] { held.wait(); });
}

void UiTest::DropThreadHold::release() {
    // The destructor calls this too, and a promise that is set twice throws, so only the first
    // call does anything.
    if (std::exchange(released_, true))
        return;
    gate_.set_value();
    host_.release_drop_thread();
}

bool UiTest::wait_until(FunctionRef<bool()> condition) {
    // Threads that keep posting would keep a settle from ever ending, and the condition from being looked at.
    constexpr std::size_t steps_between_looks = 10'000;
    // The limit is in real time and is checked only after the condition has failed, so a condition
    // that comes true in the last settle still counts.
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    const auto settle_a_while = [&] { (void)host.settle_within(steps_between_looks); };
    for (settle_a_while(); !condition(); settle_a_while()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Sleeps until the queue has something or 10 ms have gone, rather than spinning.
        host.main_queue()->wait(10ms);
        // The display went on meanwhile: what changed while an animation ran is drawn, though the clock
        // stands still.
        host.make_frames_due();
    }
    return true;
}

// Wraps the condition so that each look first moves the host's clock by the real time since the
// look before: if 10 ms went by in the queue's wait, the clock advances about 10 ms, and timers
// that are due run before the condition is asked.
bool UiTest::wait_in_real_time(FunctionRef<bool()> condition) {
    auto last = std::chrono::steady_clock::now();
    return wait_until([&] {
        const auto now = std::chrono::steady_clock::now();
        advance(now - last);
        last = now;
        return condition();
    });
}

// The frame is drawn directly, without waiting for one to fall due.
void UiTest::redraw() {
    context().refresh();
    window().delegate.draw_frame();
    settle();
}

void UiTest::resize(Size size, float scale_factor) {
    // The host window's fields change first, because the notice to the delegate carries no size or
    // scale of its own.
    window().placement.bounds.size = size;
    window().scale = scale_factor;
    window().delegate.bounds_changed();
    settle();
}

const AccessibilityTree& UiTest::accessibility_tree() {
    // Has to be set before the redraw, whose frame then reports to the screen reader. The
    // reference returned is to the window's own tree, not to a copy.
    window().screen_reader = true;
    redraw();
    return window().accessibility;
}

// The event may close the window, so the handle is tested again before the window is touched.
bool UiTest::send(const HostEvent& event) {
    const bool consumed = window().delegate.handle_event(event);
    // As on the desktop, input is answered at once, without waiting for an animation's next frame.
    if (window_ && window().frame_due)
        window().frame_due = host.now();
    settle();
    return consumed;
}

// Each key goes down and up before the next. A key that closes the window gets no release, and a
// further key would then throw in `context`.
void UiTest::press(std::string_view keystrokes) {
    for (std::string_view text : split_whitespace(keystrokes)) {
        const Keystroke keystroke = must(Keystroke::parse(text)).with_simulated_text();
        send(KeyDownEvent{keystroke});
        if (window_)
            send(KeyUpEvent{keystroke});
    }
}

// Sends one key press for each grapheme, so a letter with a combining accent arrives as a single
// key. A line feed goes through `press` as the enter key, and a space is named "space" but keeps
// its text.
void UiTest::type(std::string_view text) {
    for (Range grapheme : graphemes(text)) {
        const std::string typed(slice(text, grapheme));
        if (typed == "\n")
            press("enter");
        else
            send(KeyDownEvent{{.key = typed == " " ? "space" : typed, .text = typed}});
    }
}

void UiTest::move_mouse(Point position, Modifiers modifiers) {
    send(MouseMoveEvent{position, held_button_, modifiers});
}

void UiTest::mouse_down(Point position, MouseButton button, Modifiers modifiers, int click_count) {
    // A real pointer arrives before it presses, so hover is brought up to date first. The move
    // comes before the button is noted as held, or it would look like a drag.
    if (position != context().mouse_position() || !context().is_window_hovered())
        move_mouse(position, modifiers);
    held_button_ = button;
    send(MouseDownEvent{button, position, modifiers, click_count});
}

void UiTest::mouse_up(Point position, MouseButton button, Modifiers modifiers, int click_count) {
    // Cleared before the event, so that later moves carry no button.
    held_button_.reset();
    send(MouseUpEvent{button, position, modifiers, click_count});
}

void UiTest::click(Point position, MouseButton button, Modifiers modifiers) {
    mouse_down(position, button, modifiers);
    mouse_up(position, button, modifiers);
}

// The click count rises with each press: a `count` of 2 sends a down and up with 1, then a down
// and up with 2.
void UiTest::multi_click(Point position, int count) {
    for (int click = 1; click <= count; ++click) {
        mouse_down(position, MouseButton::Left, {}, click);
        mouse_up(position, MouseButton::Left, {}, click);
    }
}

void UiTest::drag(Point from, Point to) {
    mouse_down(from);
    // A stop halfway gives two moves with the button held: from (0, 0) to (100, 40) the pointer
    // passes (50, 20).
    move_mouse((from + to) / 2);
    move_mouse(to);
    mouse_up(to);
}

void UiTest::scroll(Point position, ScrollDelta delta) {
    send(ScrollWheelEvent{position, delta});
}

std::optional<Bounds> UiTest::find(ElementId id) const {
    return last_sighting(context(), [&](const Sighting& sighting) { return sighting.id == id; });
}

Bounds UiTest::bounds_of(ElementId id) const {
    if (auto bounds = find(id))
        return *bounds;
    throw std::runtime_error("no element with that id is drawn");
}

std::vector<std::string> UiTest::texts() const {
    std::vector<std::string> found;
    for (const Sighting& sighting : Window::of(context()).shown.sightings) {
        // A sighting without an id is that of a text; those with one belong to elements.
        if (!sighting.id)
            found.push_back(sighting.text);
    }
    return found;
}

std::optional<Bounds> UiTest::find_text(std::string_view text) const {
    return last_sighting(context(),
                         [&](const Sighting& sighting) { return !sighting.id && sighting.text == text; });
}

std::uint32_t UiTest::color_at(Point position) const {
    const Scene& scene = window().delegate.presented_scene();
    const PixelRect whole = scene.pixel_bounds();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(whole.width()) * whole.height());
    const int x = static_cast<int>(position.x * scene.scale_factor());
    const int y = static_cast<int>(position.y * scene.scale_factor());
    // Only one device pixel is asked for, though the buffer spans the scene so that the indexes
    // agree.
    const PixelRect spot{x, y, x + 1, y + 1};
    Rasterizer().paint(
        scene,
        {reinterpret_cast<std::uint8_t*>(pixels.data()), whole.width(), whole.height(), whole.width() * 4},
        {&spot, 1});
    return pixels.at(static_cast<std::size_t>(y) * whole.width() + x) & 0xffffff;
}

std::optional<Bounds> UiTest::inked_bounds(Bounds area, std::uint32_t background) const {
    const Painted painted = paint(window().delegate.presented_scene(), area);
    const PixelRect& spot = painted.spot;
    // Starts inside out, so that the first inked pixel sets all four edges. In a spot from 0 to 10
    // the box starts with left 10 and right 0; ink in columns 3 to 5 makes it 3 to 6, as right and
    // bottom are exclusive.
    PixelRect found{spot.right, spot.bottom, spot.left, spot.top};
    for (int y = spot.top; y < spot.bottom; ++y) {
        for (int x = spot.left; x < spot.right; ++x) {
            if (painted.at(x, y) == background)
                continue;
            found = {std::min(found.left, x), std::min(found.top, y), std::max(found.right, x + 1),
                     std::max(found.bottom, y + 1)};
        }
    }
    // Still inside out: nothing differed from the background, or the spot was empty.
    if (found.left >= found.right)
        return std::nullopt;
    // Back to logical units: pixels 3 to 6 at scale 2 are 1.5 to 3.
    const float scale = painted.scale;
    return Bounds::from_corners(
        {static_cast<float>(found.left) / scale, static_cast<float>(found.top) / scale},
        {static_cast<float>(found.right) / scale, static_cast<float>(found.bottom) / scale});
}

std::vector<std::uint32_t> UiTest::colors_in(Bounds area) const {
    const Painted painted = paint(window().delegate.presented_scene(), area);
    std::vector<std::uint32_t> colors;
    for (int y = painted.spot.top; y < painted.spot.bottom; ++y) {
        for (int x = painted.spot.left; x < painted.spot.right; ++x)
            colors.push_back(painted.at(x, y));
    }
    return colors;
}

void UiTest::save_png(const Path& path) const {
    must(os::write_atomic(path, must(encode_png(*Rasterizer().render(window().delegate.presented_scene())))));
}

}  // namespace quorbin::test
