#include "e2e/harness/virtual_desktop.h"

#include "os/system.h"
#include "support/strings.h"
#include "support/verify.h"
#include "testing/eventually.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>

namespace quorbin::test {
namespace {

constexpr std::chrono::seconds patience{60};

os::Deadline deadline() {
    return std::chrono::steady_clock::now() + patience;
}

os::Child start(const os::Command& command, os::Child::Input input = os::Child::Input::None) {
    auto child = os::Child::spawn(command, input);
    if (!child)
        panic(child.error().chain());
    return std::move(*child);
}

/// The shell tells the server's process id, so that it can be asked to go and clears its socket away. The
/// server repeats no key: one that it holds down for longer than the repeat delay, when xdotool or the server
/// itself waits for the processor between a key's press and its release, would otherwise reach the program
/// many times.
constexpr const char* start_server =
    "echo $$; exec Xvfb -displayfd 1 -screen 0 1600x1000x24 -noreset -nolisten tcp -r";

}  // namespace

std::uint32_t Screenshot::color_at(int x, int y) const {
    VERIFY(x >= 0 && x < width && y >= 0 && y < height);
    std::uint32_t color = 0;
    for (const unsigned char channel :
         std::string_view(rgb).substr(static_cast<std::size_t>(y * width + x) * 3, 3))
        color = color << 8 | channel;
    return color;
}

std::string Program::wait_for_line(std::string_view prefix) {
    const os::Deadline limit = deadline();
    std::string passed_over;
    do {
        unread_ += child_.take_out();
        for (std::size_t end; (end = unread_.find('\n')) != std::string::npos;) {
            const std::string line = unread_.substr(0, end);
            unread_.erase(0, end + 1);
            if (line.starts_with(prefix))
                return line.substr(prefix.size());
            passed_over += line + '\n';
        }
    } while (!child_.status() && child_.advance(limit));
    ADD_FAILURE() << "no line starts with \"" << prefix << "\" in:\n" << passed_over << child_.take_err();
    return {};
}

os::ExitStatus Program::wait_for_exit() {
    const auto status = child_.wait(deadline());
    EXPECT_TRUE(status) << "it is still running";
    // What a program that failed wrote on its way out, such as a sanitizer's report, is the first thing to
    // read when a test then fails on its status.
    if (status && !status->success())
        std::cerr << "the program ended with " << status->to_string() << ", writing:\n"
                  << child_.take_err() << '\n';
    return status.value_or(os::ExitStatus(SIGKILL));
}

bool Program::exits() {
    return child_.wait(deadline()).has_value();
}

VirtualDesktop::VirtualDesktop() : server_(start({.program = "sh", .arguments = {"-c", start_server}})) {
    server_id_ = std::stoi(server_.wait_for_line(""));
    display_ = ":" + server_.wait_for_line("");
    connection_.reset(xcb_connect(display_.c_str(), nullptr));
    if (xcb_connection_has_error(connection_.get()))
        panic(fmt::format("cannot connect to the display {}", display_));
    helpers_.push_back(
        launch({.program = "openbox", .arguments = {"--sm-disable", "--startup", "echo ready"}}));
    helpers_.back().wait_for_line("ready");
    // The server copies the keyboard's layout when a device first types, which would undo a later change of
    // it.
    press("shift");
}

VirtualDesktop::~VirtualDesktop() {
    helpers_.clear();
    connection_.reset();
    kill(server_id_, SIGTERM);
    // A server that a loaded machine keeps past the patience is killed with its group when server_ goes;
    // that tells nothing of the program the test tried.
    if (!server_.exits())
        std::cerr << "the X server was still running " << patience.count()
                  << " s after it was told to leave\n";
}

os::Command VirtualDesktop::on_desktop(os::Command command) const {
    const os::Environment isolation{
        {"DISPLAY", display_},
        {"WAYLAND_DISPLAY", ""},
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"},
        {"SESSION_MANAGER", ""},
        {"XDG_CURRENT_DESKTOP", ""},
        {"LC_ALL", "C.UTF-8"},
        {"QT_QPA_PLATFORM", "xcb"},
        {"QT_QPA_PLATFORMTHEME", ""},
        {"QT_IM_MODULE", "compose"},
        {"QT_SCALE_FACTOR", "1"},
    };
    command.environment.insert(command.environment.begin(), isolation.begin(), isolation.end());
    return command;
}

Program VirtualDesktop::launch(os::Command command) const {
    return Program(start(on_desktop(std::move(command))));
}

std::string VirtualDesktop::run(std::string program, std::vector<std::string> arguments) const {
    const auto output =
        os::run(on_desktop({.program = program, .arguments = std::move(arguments)}), {.timeout = patience});
    if (output && output->status.success())
        return output->out;
    ADD_FAILURE() << program << ": " << (output ? output->err : output.error().chain());
    return {};
}

VirtualDesktop::WindowId VirtualDesktop::wait_for_window(const std::string& title) {
    const auto ask = [&](std::vector<std::string> arguments) {
        const auto output = os::run(on_desktop({.program = "xdotool", .arguments = std::move(arguments)}));
        return output ? output->out : "";
    };
    window_came_after_ = std::chrono::steady_clock::now();
    bool looked = false;
    const bool appeared = eventually([&] {
        const auto look = std::chrono::steady_clock::now();
        if (std::exchange(looked, true))
            window_came_after_ = look;
        window_ = trim(ask({"getwindowfocus"}));
        return !window_.empty() &&
               ("\n" + ask({"search", "--onlyvisible", "--name", title})).contains("\n" + window_ + "\n");
    });
    EXPECT_TRUE(appeared) << "no window called " << title << " got the keyboard";
    return window_;
}

void VirtualDesktop::press(std::string_view keys) const {
    std::vector<std::string> arguments{"key"};
    for (const std::string_view key : split(keys, ' '))
        arguments.emplace_back(key);
    run("xdotool", std::move(arguments));
}

void VirtualDesktop::type(std::string text) const {
    run("xdotool", {"type", "--", std::move(text)});
}

void VirtualDesktop::move_mouse(int x, int y) const {
    run("xdotool", {"mousemove", "--window", window_, "--", std::to_string(x), std::to_string(y)});
}

std::chrono::milliseconds VirtualDesktop::click(int x, int y, int count) const {
    move_mouse(x, y);
    return press_button("1", count);
}

void VirtualDesktop::scroll(int notches) const {
    press_button(notches > 0 ? "5" : "4", std::abs(notches));
}

std::chrono::milliseconds VirtualDesktop::press_button(std::string_view button, int times) const {
    using std::chrono::steady_clock;
    // One at a time: a press sent while the window manager still holds the one before can end with the
    // window manager, and the program never hears of it.
    std::chrono::milliseconds apart{};
    std::optional<steady_clock::time_point> before;
    for (int time = 0; time < times; ++time) {
        const auto sending = steady_clock::now();
        run("xdotool", {"click", std::string(button)});
        // The press went while the tool ran, and the one before while the tool before it did.
        if (before)
            apart =
                std::max(apart, std::chrono::ceil<std::chrono::milliseconds>(steady_clock::now() - *before));
        before = sending;
        wait_for_buttons_released();
    }
    return apart;
}

void VirtualDesktop::Disconnect::operator()(xcb_connection_t* connection) const {
    xcb_disconnect(connection);
}

void VirtualDesktop::wait_for_buttons_released() const {
    // The window manager takes a click on a window first and freezes the mouse until it has seen it, while
    // keys pass on: typed meanwhile, they would reach the program before the click. The server handles the
    // button's release, which xdotool has sent already, only once the window manager lets the click go.
    constexpr std::uint16_t any_button =
        XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 | XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root;
    const bool released = eventually([&] {
        xcb_query_pointer_reply_t* reply =
            xcb_query_pointer_reply(connection_.get(), xcb_query_pointer(connection_.get(), root), nullptr);
        const bool held = reply == nullptr || (reply->mask & any_button) != 0;
        std::free(reply);
        return !held;
    });
    EXPECT_TRUE(released) << "the window manager holds the click back";
}

void VirtualDesktop::set_keyboard_layout(std::string layout) const {
    run("setxkbmap", {std::move(layout)});
}

void VirtualDesktop::set_clipboard(std::string_view bytes, std::string mime_type) {
    const std::vector<std::string> selection{"-selection", "clipboard", "-target", std::move(mime_type)};
    os::Command copy = on_desktop({.program = "xclip", .arguments = selection});
    os::Command paste = copy;
    copy.arguments.emplace_back("-quiet");
    paste.arguments.emplace_back("-out");

    os::Child owner = start(copy, os::Child::Input::Pipe);
    owner.send(bytes);
    owner.close_input();
    EXPECT_TRUE(eventually([&] {
        (void)owner.advance(std::chrono::steady_clock::now() + std::chrono::milliseconds(10));
        const auto pasted = os::run(paste, {.timeout = patience});
        return pasted && pasted->out == bytes;
    }));
    helpers_.emplace_back(std::move(owner));
}

std::string VirtualDesktop::clipboard() const {
    return run("xclip", {"-selection", "clipboard", "-out"});
}

Screenshot VirtualDesktop::screenshot() const {
    // Just after the window manager has shown a window again, the server may refuse to read it for a moment.
    const os::Command capture = on_desktop(
        {.program = "import", .arguments = {"-silent", "-window", window_, "-depth", "8", "ppm:-"}});
    std::string file;
    std::string failure;
    if (!eventually([&] {
            const auto output = os::run(capture, {.timeout = patience});
            if (output && output->status.success())
                file = output->out;
            else
                failure = output ? output->err : output.error().chain();
            return !file.empty();
        }))
        ADD_FAILURE() << "import: " << failure;
    Screenshot shot;
    std::string magic;
    std::istringstream(file.substr(0, 32)) >> magic >> shot.width >> shot.height;
    shot.rgb = file.substr(file.size() - static_cast<std::size_t>(shot.width * shot.height) * 3);
    return shot;
}

void VirtualDesktop::keep_picture(std::string_view name) const {
    if (const auto folder = os::environment_variable("QUORBIN_SCREENSHOTS"))
        run("import", {"-silent", "-window", "root", fmt::format("{}/{}.png", *folder, name)});
}

}  // namespace quorbin::test
