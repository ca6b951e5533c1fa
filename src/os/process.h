#pragma once

#include "os/path.h"
#include "support/result.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace quorbin::os {

/// Variables to set on top of ours. Of two with one name, the later wins.
using Environment = std::vector<std::pair<std::string, std::string>>;

enum class Lifetime {
    Tethered,   ///< Killed, with all it started, if we exit first: even when we are killed ourselves.
    Contained,  ///< Tethered, and what it started is also killed when it exits itself.
    /// Left to finish if we exit first, for programs that must not be cut short, such as git. It has no
    /// controlling terminal, so it cannot stop to ask for a password there.
    Independent,
};

/// A program to start. No shell is involved: each argument arrives as it is.
struct Command {
    Path program;  ///< A bare name is looked for in PATH.
    std::vector<std::string> arguments;
    Path folder;  ///< The working folder; ours if empty.
    Environment environment;
    Lifetime lifetime = Lifetime::Tethered;
};

class ExitStatus {
public:
    /// From what waitpid(2) reports.
    explicit ExitStatus(int raw = 0) : raw_(raw) {}

    bool success() const { return code() == 0; }
    /// None if a signal ended the process.
    std::optional<int> code() const;
    /// Such as "exit status: 1" or "signal: 9 (SIGKILL)".
    std::string to_string() const;

private:
    int raw_;
};

/// How a process ended and the bytes it wrote, which need not be UTF-8.
struct Output {
    ExitStatus status;
    std::string out;
    std::string err;
};

using Deadline = std::chrono::steady_clock::time_point;
inline constexpr Deadline no_deadline = Deadline::max();

/// A running program in a process group of its own, for one thread at a time. Its three pipes are served
/// together, while a call waits, so neither side can block the other. Destroying it early kills the whole
/// group.
class Child {
public:
    enum class Input { None, Pipe };

    /// Fails with "failed to spawn <program>"; the error `is_not_found` if the program or the folder is
    /// missing.
    static Result<Child> spawn(const Command& command, Input input = Input::None);

    Child(Child&&) noexcept;
    Child& operator=(Child&&) noexcept;
    ~Child();

    /// Queues bytes for its standard input. They are dropped if it stops reading.
    void send(std::string_view bytes);
    /// Ends its standard input, once what is queued has been written.
    void close_input();

    /// Waits until it writes, reads or exits. Fails with `std::errc::timed_out` or
    /// `std::errc::operation_canceled`, which leave it running.
    Result<> advance(Deadline deadline = no_deadline, std::stop_token stop = {});
    /// Advances until it has exited. Processes that it leaves behind are not waited for.
    Result<ExitStatus> wait(Deadline deadline = no_deadline, std::stop_token stop = {});

    /// How it ended, once a call above has seen that. All that it wrote has been read by then.
    std::optional<ExitStatus> status() const;

    /// What it has written to standard output, or to standard error, since the last such call.
    std::string take_out();
    std::string take_err();

private:
    struct State;
    explicit Child(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};

struct RunOptions {
    std::optional<std::string> input;  ///< Without any, standard input is the null device.
    std::optional<std::chrono::milliseconds> timeout;
    std::stop_token stop;
};

/// Runs a program to its end, blocking. One that reports a failure or dies of a signal still gives an
/// `Output`. The errors are those of `Child`, with the program's name added; after any of them nothing is
/// left running.
Result<Output> run(const Command& command, const RunOptions& options = {});

/// Starts a program that has nothing more to do with us, such as a viewer. If it ends before we do, `on_exit`
/// is called on some other thread.
Result<> spawn_detached(const Command& command, std::move_only_function<void(ExitStatus)> on_exit = {});
/// For the exit: stops waiting for the programs of `spawn_detached`, which are left to run, and destroys
/// the `on_exit` of each unrun. Returns once no thread waits; a later `spawn_detached` waits anew.
void stop_waiting_for_detached();

/// The error of blocking work whose stop token was triggered.
Error cancelled();
bool is_cancelled(const Error& error);
bool is_timed_out(const Error& error);

}  // namespace quorbin::os
