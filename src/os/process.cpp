#include "os/process.h"

#include "os/spawn.h"
#include "os/system.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace quorbin::os {

namespace {

using namespace std::chrono;

/// One of a child's outputs.
struct Capture {
    /// Takes what the pipe holds right now. That never blocks, even if a process left behind keeps it open.
    Result<size_t> drain() {
        int waiting = 0;
        if (!pipe || ioctl(pipe.number(), FIONREAD, &waiting) != 0 || waiting == 0)
            return 0;
        auto start = bytes.size();
        bytes.resize(start + waiting);
        auto count = pipe.read(std::span(bytes).subspan(start));
        bytes.resize(start + count.value_or(0));
        return count;
    }

    /// A pipe that was reported ready and holds nothing has ended.
    Result<> serve() {
        if (TRY(drain()) == 0)
            pipe.close();
        return {};
    }

    Descriptor pipe;
    std::string bytes;
};

/// A child's input.
struct Feed {
    bool has_work() const { return pipe && written < bytes.size(); }

    void serve() {
        auto count = write(pipe.number(), bytes.data() + written, bytes.size() - written);
        if (count >= 0)
            written += count;
        else if (errno != EAGAIN && errno != EINTR)
            pipe.close();
        settle();
    }

    void settle() {
        if (has_work())
            return;
        bytes.clear();
        written = 0;
        if (is_complete)
            pipe.close();
    }

    Descriptor pipe;
    std::string bytes;
    size_t written = 0;
    bool is_complete = false;
};

Error spawn_error(const Error& cause, const Command& command) {
    return cause.context(fmt::format("failed to spawn {}", command.program));
}

}  // namespace

std::optional<int> ExitStatus::code() const {
    return WIFEXITED(raw_) ? std::optional(WEXITSTATUS(raw_)) : std::nullopt;
}

std::string ExitStatus::to_string() const {
    if (auto number = code())
        return fmt::format("exit status: {}", *number);
    auto text = fmt::format("signal: {}", WTERMSIG(raw_));
    if (const char* name = sigabbrev_np(WTERMSIG(raw_)))
        text += fmt::format(" (SIG{})", name);
    return WCOREDUMP(raw_) ? text + " (core dumped)" : text;
}

struct Child::State {
    ~State() {
        if (process != 0) {
            kill(-(sentinel.process != 0 ? sentinel.process : process), SIGKILL);
            kill(process, SIGKILL);  // It may have left its group.
            std::ignore = detail::reap(process);
        }
        dismiss_sentinel();
    }

    Result<> start(const Command& command, Input kind) {
        lifetime = command.lifetime;
        // The command starts in the sentinel's group while the sentinel's shell starts, rather than after
        // it: a compile's every TeX run would otherwise wait for a shell first. A sentinel that cannot
        // watch still fails the start, and the command is killed with its group then.
        std::optional<detail::LaunchedSentinel> launched;
        if (lifetime != Lifetime::Independent) {
            launched = TRY(detail::launch_sentinel());
            sentinel = std::move(launched->sentinel);
        }
        stopped = TRY(Wakeup::create());
        Pipe in_pipe = kind == Input::Pipe ? TRY(Pipe::create()) : Pipe();
        auto out_pipe = TRY(Pipe::create());
        auto err_pipe = TRY(Pipe::create());
        process = TRY(detail::spawn_process(
            command, {in_pipe.reading.number(), out_pipe.writing.number(), err_pipe.writing.number()},
            sentinel.process != 0 ? sentinel.process : detail::new_session));
        if (launched)
            TRY(launched->await());
        exited = detail::watch_exit(process);
        out.pipe = std::move(out_pipe.reading);
        err.pipe = std::move(err_pipe.reading);
        input.pipe = std::move(in_pipe.writing);
        if (input.pipe) {
            std::signal(SIGPIPE, SIG_IGN);  // A child that stops reading must not take us with it.
            fcntl(input.pipe.number(), F_SETFL, O_NONBLOCK);
        }
        return {};
    }

    /// Whether anything happened within `patience`.
    Result<bool> serve(milliseconds patience) {
        std::array<pollfd, 5> events{{
            {.fd = out.pipe.number(), .events = POLLIN},
            {.fd = err.pipe.number(), .events = POLLIN},
            {.fd = input.has_work() ? input.pipe.number() : -1, .events = POLLOUT},
            {.fd = exited.number(), .events = POLLIN},
            {.fd = stopped->number(), .events = POLLIN},
        }};
        auto longest = exited ? INT_MAX : detail::exit_poll_milliseconds;
        auto timeout = static_cast<int>(std::clamp<int64_t>(patience.count(), 0, longest));
        if (poll(events.data(), events.size(), timeout) < 0 && errno != EINTR)
            return last_error();

        auto& [has_out, has_err, wants_input, has_exited, was_stopped] = events;
        if (has_out.revents)
            TRY(out.serve());
        if (has_err.revents)
            TRY(err.serve());
        if (wants_input.revents)
            input.serve();
        if (was_stopped.revents)
            stopped->clear();
        if (has_exited.revents || !exited)
            TRY(look_for_exit());
        return status || has_out.revents || has_err.revents || wants_input.revents;
    }

    Result<> look_for_exit() {
        status = TRY(detail::try_reap(process));
        if (!status)
            return {};
        process = 0;
        dismiss_sentinel();
        TRY(out.drain());
        TRY(err.drain());
        return {};
    }

    void dismiss_sentinel() {
        if (sentinel.process == 0)
            return;
        kill(lifetime == Lifetime::Contained ? -sentinel.process : sentinel.process, SIGKILL);
        std::ignore = detail::reap(std::exchange(sentinel.process, 0));
        sentinel.tether.close();
    }

    // An id is 0 unless it is a child of ours that has not been reaped, so no signal can reach a stranger.
    int process = 0;
    detail::Sentinel sentinel;
    Lifetime lifetime = Lifetime::Tethered;
    Descriptor exited;
    std::optional<Wakeup> stopped;
    Feed input;
    Capture out;
    Capture err;
    std::optional<ExitStatus> status;
};

Child::Child(std::unique_ptr<State> state) : state_(std::move(state)) {}
Child::Child(Child&&) noexcept = default;
Child& Child::operator=(Child&&) noexcept = default;
Child::~Child() = default;

Result<Child> Child::spawn(const Command& command, Input input) {
    auto state = std::make_unique<State>();
    if (auto started = state->start(command, input); !started)
        return fail(spawn_error(started.error(), command));
    return Child(std::move(state));
}

void Child::send(std::string_view bytes) {
    state_->input.bytes += bytes;
    state_->input.settle();
}

void Child::close_input() {
    state_->input.is_complete = true;
    state_->input.settle();
}

Result<> Child::advance(Deadline deadline, std::stop_token stop) {
    std::stop_callback wake(stop, [this] { state_->stopped->signal(); });
    while (!state_->status) {
        if (stop.stop_requested())
            return fail(cancelled());
        auto patience = ceil<milliseconds>(deadline - steady_clock::now());
        bool happened = TRY(state_->serve(patience));
        // A child that never stops writing runs out of time all the same.
        if (!state_->status && patience <= 0ms)
            return fail(Error("deadline has elapsed", std::make_error_code(std::errc::timed_out)));
        if (happened)
            break;
    }
    return {};
}

Result<ExitStatus> Child::wait(Deadline deadline, std::stop_token stop) {
    while (!state_->status)
        TRY(advance(deadline, stop));
    return *state_->status;
}

std::optional<ExitStatus> Child::status() const {
    return state_->status;
}

std::string Child::take_out() {
    return std::exchange(state_->out.bytes, {});
}

std::string Child::take_err() {
    return std::exchange(state_->err.bytes, {});
}

Result<Output> run(const Command& command, const RunOptions& options) {
    if (options.stop.stop_requested())
        return fail(cancelled());
    auto child = TRY(Child::spawn(command, options.input ? Child::Input::Pipe : Child::Input::None));
    if (options.input)
        child.send(*options.input);
    child.close_input();

    auto status =
        child.wait(options.timeout ? steady_clock::now() + *options.timeout : no_deadline, options.stop);
    if (status)
        return Output{*status, child.take_out(), child.take_err()};
    const auto& error = status.error();
    auto name = command.program.filename();
    if (is_timed_out(error))
        return fail(error.context(
            fmt::format("{} timed out after {}s", name, duration<double>(*options.timeout).count())));
    return fail(is_cancelled(error) ? error : error.context(fmt::format("failed waiting for {}", name)));
}

namespace {

/// The programs of `spawn_detached` that still run, which one thread waits for together. It is stopped and
/// joined for the exit: a waiter left running then would call back into what the exit is destroying.
class DetachedChildren {
public:
    Result<> add(int process, std::move_only_function<void(ExitStatus)> on_exit) {
        const std::lock_guard lock(mutex_);
        if (!changed_)
            changed_ = TRY(Wakeup::create());
        waiting_.push_back({process, detail::watch_exit(process), std::move(on_exit)});
        if (!thread_.joinable())
            thread_ = std::jthread([this](std::stop_token stop) { wait_for_exits(stop); });
        changed_->signal();
        return {};
    }

    void stop() {
        std::unique_lock lock(mutex_);
        std::jthread waiter = std::move(thread_);
        if (!waiter.joinable())
            return;
        waiter.request_stop();
        changed_->signal();
        lock.unlock();
        waiter.join();
        lock.lock();
        // Destroyed here rather than under the lock: what they hold may be anything.
        const std::vector<Waiting> dropped = std::move(waiting_);
        waiting_.clear();
        lock.unlock();
    }

private:
    struct Waiting {
        int process;
        /// Without one, as on an older kernel, the thread looks for its end every few milliseconds.
        Descriptor exited;
        std::move_only_function<void(ExitStatus)> on_exit;
    };

    void wait_for_exits(const std::stop_token& stop) {
        name_this_thread("detached");
        std::unique_lock lock(mutex_);
        while (!stop.stop_requested()) {
            std::vector<pollfd> events{{.fd = changed_->number(), .events = POLLIN}};
            bool polls = false;
            for (const Waiting& child : waiting_) {
                events.push_back({.fd = child.exited.number(), .events = POLLIN});
                polls = polls || !child.exited;
            }
            lock.unlock();
            poll(events.data(), events.size(), polls ? detail::exit_poll_milliseconds : -1);
            lock.lock();
            changed_->clear();
            std::vector<std::pair<std::move_only_function<void(ExitStatus)>, ExitStatus>> ended;
            std::erase_if(waiting_, [&](Waiting& child) {
                const auto status = detail::try_reap(child.process);
                if (status && !*status)
                    return false;
                if (status)
                    ended.emplace_back(std::move(child.on_exit), **status);
                return true;
            });
            lock.unlock();
            for (auto& [on_exit, status] : ended) {
                if (on_exit)
                    on_exit(status);
            }
            ended.clear();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::optional<Wakeup> changed_;
    std::vector<Waiting> waiting_;
    std::jthread thread_;
};

/// Never destroyed, so that a viewer that ends as the exit runs finds it.
DetachedChildren& detached_children() {
    static auto* children = new DetachedChildren;
    return *children;
}

}  // namespace

Result<> spawn_detached(const Command& command, std::move_only_function<void(ExitStatus)> on_exit) {
    auto process = detail::spawn_process(command, {-1, -1, -1}, detail::new_session);
    if (!process)
        return fail(spawn_error(process.error(), command));
    // Not a pool's job: a viewer can stay open for days, and a pool's job that still runs at the exit keeps
    // the exit from destroying anything.
    if (auto waiting = detached_children().add(*process, std::move(on_exit)); !waiting)
        return fail(waiting.error().context(fmt::format("waiting for {}", command.program)));
    return {};
}

void stop_waiting_for_detached() {
    detached_children().stop();
}

Error cancelled() {
    return Error("cancelled", std::make_error_code(std::errc::operation_canceled));
}

bool is_cancelled(const Error& error) {
    return error.code() == std::errc::operation_canceled;
}

bool is_timed_out(const Error& error) {
    return error.code() == std::errc::timed_out;
}

}  // namespace quorbin::os
