#pragma once

#include "os/process.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Drives real programs from the outside. A tool that fails fails the test; nothing here waits for a fixed
// time.

struct xcb_connection_t;

namespace quorbin::test {

/// The pixels of a window at one moment.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::string rgb;

    /// As 0xRRGGBB.
    std::uint32_t color_at(int x, int y) const;

    bool operator==(const Screenshot&) const = default;
};

/// A running program, killed when this goes.
class Program {
public:
    explicit Program(os::Child child) : child_(std::move(child)) {}

    /// Waits for a line of its output that starts with `prefix`, passing over others, and returns the rest of
    /// it.
    std::string wait_for_line(std::string_view prefix);
    os::ExitStatus wait_for_exit();
    /// Whether it exits within the patience, which fails no test: for what a test starts only to serve it.
    bool exits();

private:
    os::Child child_;
    std::string unread_;
};

/// An X server of 1600 by 1000 pixels with a window manager, and no session bus, for one test alone.
/// How far apart the presses of a double or triple click may come: the toolkit's own, which nothing on this
/// desktop sets. Presses further apart are clicks of their own.
inline constexpr std::chrono::milliseconds double_click_interval{400};

class VirtualDesktop {
public:
    using WindowId = std::string;

    VirtualDesktop();
    ~VirtualDesktop();

    Program launch(os::Command command) const;
    /// Runs a tool on this desktop to its end and returns its output.
    std::string run(std::string program, std::vector<std::string> arguments) const;

    /// Waits until a window whose title matches the regular expression has the keyboard. The calls below that
    /// speak of "the window" mean that one.
    WindowId wait_for_window(const std::string& title);
    /// A moment before the window that `wait_for_window` found came: when its last look that did not find it
    /// began, or when it began waiting if the first look found it.
    std::chrono::steady_clock::time_point window_came_after() const { return window_came_after_; }

    /// Keys by their X names, separated by spaces: "ctrl+shift+p Return". A number is a key code.
    void press(std::string_view keys) const;
    void type(std::string text) const;
    /// Positions are device pixels in the window, as `screenshot` gives them. (Under a window manager,
    /// xdotool's `getwindowgeometry` counts the frame's offset twice, so a position worked out from it misses
    /// by a title bar.)
    void move_mouse(int x, int y) const;
    /// Returns once the window manager has passed the click on, so that keys pressed next reach the program
    /// after it. Each press of a double or triple click waits for that of the one before. Returns the longest
    /// that two presses in a row can have been apart: a busy machine may send them too far apart for the
    /// program to count them as one click.
    std::chrono::milliseconds click(int x, int y, int count = 1) const;
    /// Positive is towards the end.
    void scroll(int notches) const;
    /// As the close button of the active window does.
    void close_window() const { press("alt+F4"); }
    /// A layout of setxkbmap, such as "de".
    void set_keyboard_layout(std::string layout) const;

    /// Offers `bytes` as another program would, until something else is copied.
    void set_clipboard(std::string_view bytes, std::string mime_type = "UTF8_STRING");
    std::string clipboard() const;

    /// Of the window. Where it has not drawn yet, this shows what lies beneath it, such as another window.
    Screenshot screenshot() const;
    /// Keeps a picture of the whole screen, for people, if QUORBIN_SCREENSHOTS names a folder.
    void keep_picture(std::string_view name) const;

private:
    struct Disconnect {
        void operator()(xcb_connection_t* connection) const;
    };

    os::Command on_desktop(os::Command command) const;
    /// Clicks an X button, by its number, `times` times where the mouse is, and returns the longest that two
    /// presses in a row can have been apart.
    std::chrono::milliseconds press_button(std::string_view button, int times) const;
    /// Waits until the server counts no mouse button as held.
    void wait_for_buttons_released() const;

    Program server_;
    int server_id_ = 0;
    std::string display_;
    /// Asks the server what it knows without a tool.
    std::unique_ptr<xcb_connection_t, Disconnect> connection_;
    std::vector<Program> helpers_;
    WindowId window_;
    std::chrono::steady_clock::time_point window_came_after_;
};

}  // namespace quorbin::test
