#include "platform/host/desktop/desktop_host.h"

#include "os/system.h"
#include "platform/host/desktop/conversions.h"
#include "platform/host/desktop/desktop_services.h"
#include "platform/host/desktop/desktop_window.h"
#include "platform/host/desktop/instance.h"
#include "platform/host/desktop/quit_signals.h"
#include "platform/host/desktop/x11.h"
#include "platform/host/raster/rasterizer.h"
#include "platform/text/font_library.h"

#include <QApplication>
#include <QFileOpenEvent>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <utility>
#include <vector>

namespace quorbin {
namespace desktop {
namespace {

using namespace std::chrono_literals;

/// How long jobs may run in a row before input gets its turn.
constexpr Duration job_slice = 2ms;
constexpr auto longest_sleep = 24h;
constexpr auto jobs_arrived = QEvent::User;
constexpr auto input_awaited = static_cast<QEvent::Type>(QEvent::User + 1);

/// Qt keeps references to its arguments for as long as it runs.
struct CommandLine {
    explicit CommandLine(std::string name) : program(std::move(name)) {}

    std::string program;
    int count = 1;
    std::array<char*, 2> arguments{program.data(), nullptr};
};

class DesktopHost final : private CommandLine, public QApplication, public Host {
public:
    DesktopHost(const ApplicationName& name, std::optional<os::LocalListener> later_starts)
        : CommandLine(name.id),
          QApplication(count, CommandLine::arguments.data()),
          services_(name, callbacks, queue_) {
        if (later_starts) {
            instance_.emplace(std::move(*later_starts), [this](std::vector<std::string> urls) {
                if (callbacks.open_urls)
                    callbacks.open_urls(std::move(urls));
            });
        }
        setQuitOnLastWindowClosed(false);
        alarm_.setSingleShot(true);
        alarm_.setTimerType(Qt::PreciseTimer);
        connect(&alarm_, &QTimer::timeout, this, [this] { fire_due_timers(); });
    }

    ~DesktopHost() override {
        drop_pending_work();
        after_input_.clear();
    }

    void run() override {
        if (!quitting_)
            exec();
        quitting_ = false;
    }

    void quit() override {
        quitting_ = true;
        // Unlike Qt's `quit`, this does not ask the windows first.
        QApplication::exit();
    }

    const std::shared_ptr<MainQueue>& main_queue() const override { return queue_; }
    Instant now() const override { return std::chrono::steady_clock::now(); }
    Desktop& desktop() override { return services_; }

    void after_input(Job job) override {
        after_input_.push_back(std::move(job));
        if (after_input_.size() == 1)
            postEvent(this, new QEvent(input_awaited));
    }

    Result<std::unique_ptr<HostWindow>> open_window(const WindowOptions& options,
                                                    HostWindowDelegate& delegate) override {
        const std::vector<Display> displays = services_.displays();
        if (displays.empty())
            return fail("there is no screen to open a window on");
        constexpr Size default_size{1024, 720};
        const WindowBounds bounds =
            options.bounds.value_or(WindowBounds::centered(default_size, displays.front()));
        return std::make_unique<DesktopWindow>(options, bounds, delegate, rasterizer_);
    }

private:
    bool event(QEvent* event) override {
        switch (event->type()) {
        case jobs_arrived: run_jobs(); return true;
        case input_awaited: handle_waiting_input(); return true;
        case QEvent::Quit: request_quit(); return true;
        case QEvent::FileOpen:
            if (callbacks.open_urls)
                callbacks.open_urls({static_cast<QFileOpenEvent*>(event)->url().toEncoded().toStdString()});
            return true;
        default: return QApplication::event(event);
        }
    }

    void request_quit() {
        if (callbacks.quit_requested)
            callbacks.quit_requested();
        else
            quit();
    }

    /// From any thread. Only one event waits at a time: Qt delivers all that do before it looks at input
    /// again.
    void wake() {
        if (!waking_.exchange(true))
            postEvent(this, new QEvent(jobs_arrived));
    }

    void run_jobs() {
        waking_ = false;
        const Instant limit = now() + job_slice;
        while (!quitting_ && now() < limit) {
            if (!queue_->run_one())
                return;
        }
        wake();
    }

    /// Qt hands on input after its timers and posted events, and reads the server's on another thread: so
    /// what the server has sent is fetched with a round trip and handled here, from the top of the loop,
    /// before the jobs that wait for it. Timers wait until it has been.
    void handle_waiting_input() {
        x11::sync();
        processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
        for (auto jobs = std::exchange(after_input_, {}); Job & job : jobs) {
            if (quitting_)
                return;
            job();
        }
    }

    void fire_due_timers() {
        const Instant time = now();
        while (!quitting_ && fire_timer(time)) {
        }
        // A timer mostly wakes a task, whose resumption is a job: it runs in this turn of the loop rather
        // than in one more of its own, which would poll and dispatch all over again.
        if (waking_ && !quitting_) {
            removePostedEvents(this, jobs_arrived);
            run_jobs();
        }
        next_deadline_moved();
    }

    void next_deadline_moved() override {
        if (const auto wake = next_wake()) {
            const Duration wait = std::clamp<Duration>(*wake - now(), 0s, longest_sleep);
            alarm_.start(std::chrono::ceil<std::chrono::milliseconds>(wait));
        } else {
            alarm_.stop();
        }
    }

    std::atomic<bool> waking_ = false;
    std::shared_ptr<MainQueue> queue_ = std::make_shared<MainQueue>([this] { wake(); });
    QTimer alarm_;
    std::vector<Job> after_input_;
    Rasterizer rasterizer_;
    DesktopServices services_;
    QuitSignals quit_signals_{[this] { request_quit(); }};
    std::optional<InstanceListener> instance_;
    bool quitting_ = false;
};

bool is_set(const char* variable) {
    return !os::environment_variable(variable).value_or("").empty();
}

}  // namespace
}  // namespace desktop

Result<std::unique_ptr<Host>> make_desktop_host(ApplicationName name,
                                                std::optional<os::LocalListener> later_starts) {
    using namespace desktop;
    // Pixels that the toolkit hands an X server in memory that both share may be painted over only once the
    // server has answered a round trip, which the main thread waits for, and a loaded machine keeps the
    // server waiting for a processor. Sent in the request, they are the server's once written; each window
    // paces its frames by an answer that it does not wait for, and so may a window whose pixels the
    // presenter itself shares with the server. Set before any thread of ours reads the environment.
    if (!os::environment_variable("QT_XCB_NO_MITSHM"))
        os::set_environment_variable("QT_XCB_NO_MITSHM", "1");
    // While Qt connects, which takes about as long; but Qt takes a launcher's start-up id out of the
    // environment as it connects, and fontconfig must not be reading the environment then.
    const bool started_by_a_launcher = is_set("DESKTOP_STARTUP_ID");
    if (!started_by_a_launcher)
        FontLibrary::load_configuration_early();
    // Qt would abort. The probe stays open until Qt has connected, as a server may reset when its last client
    // leaves.
    std::shared_ptr<void> probe;
    if (!os::is_macos && !is_set("WAYLAND_DISPLAY") && !is_set("QT_QPA_PLATFORM")) {
        if (!is_set("DISPLAY"))
            return fail("there is no display to connect to: DISPLAY is not set");
        probe = x11::connect();
        if (!probe)
            return fail("cannot connect to the display that DISPLAY names");
    }

    QApplication::setApplicationName(to_qt(name.shown));
    QApplication::setDesktopFileName(to_qt(name.id));
    auto host = std::make_unique<DesktopHost>(name, std::move(later_starts));
    if (started_by_a_launcher)
        FontLibrary::load_configuration_early();
    return host;
}

}  // namespace quorbin
