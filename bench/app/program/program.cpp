#include "program.h"

#include "app/languages/languages.h"
#include "app/shell/start.h"
#include "os/files.h"
#include "os/system.h"
#include "os/worker_pool.h"
#include "support/log.h"
#include "support/verify.h"
#include "tamsi/base/input/state.h"

#include <thread>

namespace quorbin::application::bench {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

Program::Program(const std::string& document)
    : Program(std::map<std::string, std::string>{{"main.tex", document}}) {}

Program::Program(const std::map<std::string, std::string>& files)
    : folder_(os::TemporaryFolder::create("quorbin-bench-").value()) {
    log::set_level(log::Level::Warn);
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"}) {
        const Path place = folder_.path() / "home" / variable;
        VERIFY(os::create_folders(place));
        os::set_environment_variable(variable, place.string());
    }
    // The search for the project around the file ends at the home folder, short of a project that another
    // program may have left in the system's temporary folder.
    os::set_environment_variable("HOME", folder_.path().string());
    const Path project = folder_.path() / "project";
    VERIFY(os::create_folders(project));
    for (const auto& [path, text] : files) {
        VERIFY(os::create_folders((project / path).parent_path()));
        VERIFY(os::write_file(project / path, text));
    }

    // Of what the program prepares before it starts, how freed large blocks go back to the system bears on
    // the time a key takes; its folders and logs are the temporary ones above.
    os::map_large_blocks_directly();
    register_languages();
    const auto made =
        observe_new<Workspace>([this](const Entity<Workspace>& workspace) { workspace_ = workspace; });
    handle_ = application::start(project / "main.tex").value();
    window_ = &static_cast<HeadlessWindow&>(handle_.get()->host_window());
    window_->placement.bounds = {{}, {width, height}};
    window_->delegate.bounds_changed();
    VERIFY(
        pass_until([&] { return workspace_ && !workspace_->opening && workspace_->text_document(); }, 60s));
    pass(1s);
}

Program::~Program() {
    workspace_ = {};
}

void Program::draw() {
    pixels_.draw_due(*window_);
}

Duration Program::press(std::string_view key) {
    Keystroke keystroke = Keystroke::parse(key).value();
    if (!keystroke.modifiers.modified() && keystroke.key.size() == 1)
        keystroke.text = keystroke.key;
    const auto start = Clock::now();
    window_->delegate.handle_event(KeyDownEvent{std::move(keystroke)});
    // The desktop draws at once after a key, before anything else that is due.
    window_->delegate.draw_frame();
    draw();
    return Clock::now() - start;
}

Duration Program::act(AnyAction action) {
    const auto start = Clock::now();
    handle_.update([&](Context& context) { context.dispatch_action(std::move(action)); });
    window_->delegate.draw_frame();
    draw();
    return Clock::now() - start;
}

void Program::pass(Duration time) {
    const Instant end = host_.now() + time;
    while (host_.now() < end) {
        host_.advance(std::min<Duration>(HeadlessHost::frame_interval, end - host_.now()));
        draw();
    }
}

bool Program::pass_until(const std::function<bool()>& done, Duration limit) {
    for (const auto start = Clock::now(); Clock::now() - start < limit;) {
        pass(HeadlessHost::frame_interval);
        if (done())
            return true;
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

size_t Program::middle_of_text() const {
    const std::string text = workspace_->source->value();
    return text.find("\nThe ", text.size() / 2) + 1;
}

}  // namespace quorbin::application::bench
