#pragma once

#include "app/workspace/workspace.h"
#include "benchmarking/window_pixels.h"
#include "os/temporary.h"
#include "platform/host/headless/headless_host.h"
#include "platform/window/app.h"

#include <map>
#include <string>

namespace quorbin::application::bench {

/// The whole program on the headless host, with a project of its own whose main.tex holds `document`, open
/// in its workspace. Its frames are turned into pixels as the desktop's are. Its folders of settings, caches
/// and logs are temporary too.
class Program {
public:
    static constexpr int width = quorbin::bench::WindowPixels::width;
    static constexpr int height = quorbin::bench::WindowPixels::height;

    explicit Program(const std::string& document);
    /// With these files, keyed by their project paths, one of them main.tex.
    explicit Program(const std::map<std::string, std::string>& files);
    ~Program();

    /// Presses `key` ("m", "ctrl-s") and draws what follows from it, as the desktop does before it looks at
    /// input again. Returns how long that took by the clock on the wall, pixels included.
    Duration press(std::string_view key);
    /// Dispatches `action` in the window, as a button does when clicked, and draws what follows from it.
    /// Returns how long that took by the clock on the wall, pixels included.
    Duration act(AnyAction action);
    /// Lets `time` pass on the program's clock, running what falls due and waiting for short jobs, with each
    /// frame turned into pixels.
    void pass(Duration time);
    /// Passes time until `done` holds, waiting on the wall for work that may wait for a process.
    bool pass_until(const std::function<bool()>& done, Duration limit);

    HeadlessHost& host() { return host_; }
    HeadlessWindow& window() { return *window_; }
    const Entity<Workspace>& workspace() const { return workspace_; }
    /// Where the caret is in the middle of the text, at the start of a word of prose.
    size_t middle_of_text() const;

private:
    void draw();

    os::TemporaryFolder folder_;
    HeadlessHost host_;
    App application_{host_};
    quorbin::bench::WindowPixels pixels_;
    WindowHandle handle_;
    HeadlessWindow* window_ = nullptr;
    Entity<Workspace> workspace_;
};

}  // namespace quorbin::application::bench
