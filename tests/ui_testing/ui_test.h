#pragma once

#include "platform/host/headless/headless_host.h"
#include "platform/ui.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <future>
#include <iosfwd>
#include <memory>
#include <vector>

namespace quorbin {

void PrintTo(Point point, std::ostream* stream);
void PrintTo(Size size, std::ostream* stream);
void PrintTo(Bounds bounds, std::ostream* stream);

}  // namespace quorbin

namespace quorbin::test {

/// A view that shows what a function gives.
class FunctionView : public View {
public:
    explicit FunctionView(std::function<Element(Context&)> render) : render_(std::move(render)) {}
    Element render(Context& context) override { return render_(context); }

private:
    std::function<Element(Context&)> render_;
};

/// An application on the headless host, and a user at one of its windows. Whatever the user does is followed
/// by `settle`. A fixture derived from this may keep entities in members.
class UiTest : public testing::Test {
protected:
    static constexpr Size default_window_size{800, 600};

    /// Opens a window, which the calls below then use.
    void open(FunctionRef<AnyView(Context&)> make_root, Size size = default_window_size);
    /// Opens a window that shows what `render` gives.
    void show(std::function<Element(Context&)> render, Size size = default_window_size);
    /// Turns to a window that was opened in another way.
    void use_window(WindowHandle handle);

    Context& context() const;
    HeadlessWindow& window() const;
    HeadlessDesktop& desktop() { return host.desktop(); }
    /// Runs `change` as one update, and settles.
    void update(FunctionRef<void(Context&)> change);

    /// Runs tasks, short background jobs and frames until nothing is left to do without time passing.
    void settle() { host.settle(); }
    void advance(Duration time) { host.advance(time); }
    /// Settles until `condition` holds, waiting in real time for child processes and other blocking jobs.
    /// Frames that an animation paces are drawn as the wait goes on, without moving the clock. While other
    /// threads keep the queue from emptying, the condition is looked at every so many jobs.
    [[nodiscard]] bool wait_until(FunctionRef<bool()> condition);
    /// The same while the clock follows the wall clock, for what the program gathers over a time from another
    /// thread, such as the events of a burst of changes to files.
    [[nodiscard]] bool wait_in_real_time(FunctionRef<bool()> condition);
    /// Keeps the drop thread busy until the returned hold is released (or goes), so that a test sees what
    /// stays alive while it waits; `settle` meanwhile does not wait for that thread.
    class DropThreadHold {
    public:
        explicit DropThreadHold(HeadlessHost& host);
        DropThreadHold(const DropThreadHold&) = delete;
        DropThreadHold& operator=(const DropThreadHold&) = delete;
        ~DropThreadHold() { release(); }
        void release();

    private:
        HeadlessHost& host_;
        std::promise<void> gate_;
        bool released_ = false;
    };
    [[nodiscard]] std::unique_ptr<DropThreadHold> hold_drop_thread() {
        return std::make_unique<DropThreadHold>(host);
    }
    /// Draws everything again, as after a change that no entity has notified.
    void redraw();
    bool is_animating() const { return window().frame_due.has_value(); }
    void resize(Size size, float scale_factor = 1);
    /// Starts a screen reader, and gives what it is told.
    const AccessibilityTree& accessibility_tree();

    /// Returns whether the event was consumed.
    bool send(const HostEvent& event);
    /// Presses and releases keys, given as in bindings and parted by spaces: "cmd-a backspace".
    void press(std::string_view keystrokes);
    void type(std::string_view text);
    void move_mouse(Point position, Modifiers modifiers = {});
    void mouse_down(Point position, MouseButton button = MouseButton::Left, Modifiers modifiers = {},
                    int click_count = 1);
    void mouse_up(Point position, MouseButton button = MouseButton::Left, Modifiers modifiers = {},
                  int click_count = 1);
    void click(Point position, MouseButton button = MouseButton::Left, Modifiers modifiers = {});
    /// Clicks `count` times in quick succession.
    void multi_click(Point position, int count);
    void drag(Point from, Point to);
    void scroll(Point position, ScrollDelta delta);

    /// Of the element drawn last whose own id is `id`.
    std::optional<Bounds> find(ElementId id) const;
    /// The same for one that must be there.
    Bounds bounds_of(ElementId id) const;
    Point center_of(ElementId id) const { return bounds_of(id).center(); }
    /// The texts on screen, in the order of painting.
    std::vector<std::string> texts() const;
    std::optional<Bounds> find_text(std::string_view text) const;

    /// The colour on screen at `position`, as 0xRRGGBB.
    std::uint32_t color_at(Point position) const;
    /// The smallest box around what is painted inside `area` in another colour than `background`, such as
    /// the glyphs of a text; none if nothing is.
    std::optional<Bounds> inked_bounds(Bounds area, std::uint32_t background) const;
    /// The colours on screen inside `area`, a row of device pixels after another, as 0xRRGGBB.
    std::vector<std::uint32_t> colors_in(Bounds area) const;
    void save_png(const Path& path) const;

    HeadlessHost host;
    App application{host};

private:
    WindowHandle window_;
    std::optional<MouseButton> held_button_;
};

}  // namespace quorbin::test
