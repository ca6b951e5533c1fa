/*
 * Runs real shells and small programs to check how commands are started, fed, timed out, cancelled
 * and reaped, and then how a file lock excludes others. Many tests start a shell that leaves a
 * grandchild and writes its process id to a file, through which the test sees whether the whole
 * group ended or was rightly left alone. Some fork a process that plays the application, so that
 * it can be killed without ending the tests.
 */
#include "os/file_lock.h"
#include "os/files.h"
#include "os/process.h"
#include "os/search_path.h"
#include "os/spawn.h"
#include "os/worker_pool.h"
#include "testing/eventually.h"
#include "testing/processes.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <future>
#include <random>
#include <thread>

namespace quorbin::os {
namespace {

using namespace std::chrono_literals;
using test::error_of;
using test::must;

// After each test, waiting for any child must fail with -1, which means that none is left. A
// result of 0 would be a child still running, and a positive one a child that had ended unreaped.
// A test that forks or spawns by hand must therefore reap by hand too.
class Processes : public testing::Test {
protected:
    Command shell(std::string script) const { return {"sh", {"-c", std::move(script)}, folder.path()}; }
    Command with_grandchild() const { return shell("sleep 1000 & echo $! > grandchild; wait"); }
    int grandchild() const { return test::process_id_in(folder / "grandchild"); }

    void TearDown() override { EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child was not reaped"; }

    test::TemporaryFolder folder;
};

TEST_F(Processes, GetTheirArgumentsFolderAndEnvironment) {
    auto command = shell(R"(echo "$0|$HOME|$PWD"; cat; echo oops >&2; exit 3)");
    // The argument after the script of `sh -c` becomes its $0. The space, the quotes and the
    // semicolon must arrive untouched, with no shell reading them on the way.
    command.arguments.push_back("a; 'b'");
    // When a variable is given twice, the later value holds.
    command.environment = {{"HOME", "first"}, {"HOME", "second"}};
    auto output = must(run(command));
    EXPECT_EQ(output.out, fmt::format("a; 'b'|second|{}\n", folder.path()));
    EXPECT_EQ(output.err, "oops\n");
    EXPECT_EQ(output.status.to_string(), "exit status: 3");
    // An ignored signal stays ignored across exec, and the shell would then survive this. Dying of
    // it shows that the child starts with the default action for SIGPIPE.
    EXPECT_EQ(must(run(shell("kill -PIPE $$"), {.input = ""})).status.to_string(), "signal: 13 (SIGPIPE)");
}

// A worker runs as background work; what it starts runs as the program does, as a compile's TeX.
TEST_F(Processes, StartedFromAWorkerRunAsTheProgramDoes) {
    // The policy is the 41st field of a process's stat, after a name in brackets that has no space here.
    const Command policy{"awk", {"{ print $41 }", "/proc/self/stat"}};
    std::promise<std::string> from_worker;
    // Scheduling policy passes through fork and exec, so a policy of the worker's own would show
    // in what awk prints.
    short_jobs().submit([&] { from_worker.set_value(must(run(policy)).out); });
    EXPECT_EQ(from_worker.get_future().get(), fmt::format("{}\n", SCHED_OTHER));
    EXPECT_EQ(must(run(policy)).out, fmt::format("{}\n", SCHED_OTHER));
}

TEST_F(Processes, FullPipesBlockNeitherSide) {
    // Three MiB is far more than a pipe holds. tee copies it to both outputs, so writing all the
    // input before reading, or draining one output before the other, would leave both sides
    // waiting for ever.
    std::string input(3 << 20, 'x');
    auto output = must(run(shell("tee /dev/stderr"), {.input = input}));
    EXPECT_TRUE(output.out == input && output.err == input);
    // The shell closes its input unread, so the writing fails part way. That must not turn a
    // command that succeeded into an error.
    EXPECT_TRUE(must(run(shell("exec <&-; sleep 0.01"), {.input = input})).status.success());
}

TEST_F(Processes, AMissingProgramIsNotFound) {
    auto result = run({folder / "none"});
    EXPECT_EQ(result.error().message(), fmt::format("failed to spawn {}/none", folder.path()));
    EXPECT_TRUE(result.error().is_not_found());
    EXPECT_TRUE(spawn_detached({"no-such-program"}).error().is_not_found());
}

TEST_F(Processes, TimeRunsOutEvenWhileOutputFlows) {
    // There is always more to read here, so a deadline looked at only when the output pauses would
    // never be noticed.
    auto result = run(shell("while :; do echo y; done"), {.timeout = 50ms});
    EXPECT_EQ(error_of(result), "sh timed out after 0.05s: deadline has elapsed");
    EXPECT_TRUE(is_timed_out(result.error()));
}

TEST_F(Processes, CancellingKillsTheWholeGroup) {
    for (auto lifetime : {Lifetime::Tethered, Lifetime::Independent}) {
        // Without this the second round could read the id left by the first, whose process is
        // already dead, and pass without testing anything.
        std::ignore = remove_file(folder / "grandchild");
        auto command = with_grandchild();
        command.lifetime = lifetime;
        std::jthread runner(
            [&](std::stop_token stop) { EXPECT_TRUE(is_cancelled(run(command, {.stop = stop}).error())); });
        int id = grandchild();
        runner.request_stop();
        EXPECT_TRUE(test::process_ends(id));
    }
}

TEST_F(Processes, LettingGoOfOneThatStillRunsKillsTheWholeGroup) {
    int id = 0;
    {
        // Nothing waits for the child: leaving the block must both kill its group and reap it, or
        // TearDown finds it.
        Child child = must(Child::spawn(with_grandchild()));
        id = grandchild();
        EXPECT_FALSE(child.status());
    }
    EXPECT_TRUE(test::process_ends(id));
}

TEST_F(Processes, DieWithTheApplication) {
    int application = fork();
    if (application == 0)
        _exit(run(with_grandchild()).has_value());
    int id = grandchild();
    // SIGKILL cannot be caught, so the application runs no cleanup and the group has to be ended
    // from outside it.
    kill(application, SIGKILL);
    waitpid(application, nullptr, 0);
    EXPECT_TRUE(test::process_ends(id));
}

TEST_F(Processes, DieWithAnApplicationKilledAsItStartsThem) {
    // A command is watched from its first instant: the application may die while it starts one, as a
    // compile begins, and leave it running with nobody to end it.
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < 40; ++round) {
        const int application = fork();
        if (application == 0)
            _exit(run({"sleep", {"1000"}, folder.path()}).has_value());
        // A delay of 0 to 2999 microseconds lets the kill fall at a different point of the start
        // in each round.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        kill(application, SIGKILL);
        waitpid(application, nullptr, 0);
        // A command that got as far as the folder works there, whether its program runs yet or not.
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            // Entries that are not processes, processes that have just ended and those of other
            // users have no readable folder. The error code lets them be skipped instead of
            // throwing.
            std::error_code unreadable;
            if (std::filesystem::read_symlink(entry.path() / "cwd", unreadable) != folder.path() ||
                unreadable)
                continue;
            const int left = std::stoi(entry.path().filename().string());
            const bool ended = test::process_ends(left);
            // Comes before the assertion, which leaves the test when it fails and would otherwise
            // leave the sleep running.
            kill(left, SIGKILL);
            ASSERT_TRUE(ended) << "a command outlived the application in round " << round;
        }
    }
}

TEST_F(Processes, AShellThatCannotWatchTheGroupFailsTheStart) {
    struct Case {
        Path shell;
        std::string_view cause;
    };
    for (auto [shell, cause] : std::initializer_list<Case>{
             {folder / "none", "No such file or directory"},
             {test::write_script(folder / "quits", "exit 0"), "it ended at once"},
         }) {
        auto started = detail::start_sentinel(shell);
        ASSERT_FALSE(started);
        EXPECT_EQ(started.error().message(),
                  fmt::format("failed to start {} to watch the process group: {}", shell, cause));
        // Otherwise a missing shell would pass for a missing command, which is what callers take
        // "not found" to mean.
        EXPECT_FALSE(started.error().is_not_found());
    }
}

TEST_F(Processes, ACommandJoinsTheGroupOfASentinelThatHasNotAnsweredYet) {
    // A child starts without waiting for the shell that watches it, so its group must be there at once.
    auto shell = test::write_script(
        folder / "slow", fmt::format("while [ ! -e '{}' ]; do sleep 0.01; done; exec /bin/sh \"$@\"",
                                     (folder / "go").string()));
    // The script loops until the file `go` exists, so the launch has to return before the shell
    // has answered.
    auto launched = must(detail::launch_sentinel(shell));
    const int group = launched.sentinel.process;
    const int child = must(detail::spawn_process({"sleep", {"1000"}}, {-1, -1, -1}, group));
    EXPECT_EQ(getpgid(child), group);
    folder.write("go", "");
    EXPECT_TRUE(launched.await());
    // A negative id signals the whole group, here the sentinel and the sleep. Both are then reaped
    // by hand.
    kill(-group, SIGKILL);
    must(detail::reap(child));
    must(detail::reap(group));
}

TEST_F(Processes, ADaemonLeftBehindIsNeitherAwaitedNorKilled) {
    // The sleep inherits the output pipe and holds it open, so end of file does not come when the
    // shell exits. The run has to finish on the shell's exit and still deliver what was written.
    EXPECT_EQ(must(run(shell("sleep 1000 & echo $! > grandchild; echo done"))).out, "done\n");
    EXPECT_EQ(kill(grandchild(), SIGKILL), 0);
}

TEST_F(Processes, ALongLivedChildAnswersInTurn) {
    auto child = must(Child::spawn({"cat"}, Child::Input::Pipe));
    for (std::string_view question : {"one\n", "two\n"}) {
        child.send(question);
        // An answer may arrive in pieces, so they are gathered until the whole question has come
        // back.
        for (std::string answer; answer != question; answer += child.take_out())
            must(child.advance());
    }
    // The deadline has already passed and cat still waits for input. Timing out here leaves the
    // child usable: it ends normally once its input closes.
    EXPECT_TRUE(is_timed_out(child.wait(std::chrono::steady_clock::now()).error()));
    child.close_input();
    EXPECT_TRUE(must(child.wait()).success());
}

TEST_F(Processes, ADetachedOneReportsItsEnd) {
    std::atomic<int> code = 0;
    must(spawn_detached(shell("exit 7"), [&](ExitStatus status) { code = *status.code(); }));
    EXPECT_TRUE(test::eventually([&] { return code == 7; }));
}

/// How many threads of ours have `name`.
int threads_named(std::string_view name) {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        // A thread may end between the listing and the read. Its name then reads as empty and is
        // not counted.
        std::string comm = read_file(task.path() / "comm").value_or("");
        count += comm == fmt::format("{}\n", name);
    }
    return count;
}

TEST_F(Processes, StoppingTheWaitForDetachedOnesLeavesThemRunningAndNoThreadBehind) {
    std::atomic<bool> reported = false;
    // `exec` keeps the shell's process id, so the id written to the file is that of the sleep.
    must(spawn_detached(shell("echo $$ > viewer; exec sleep 1000"), [&](ExitStatus) { reported = true; }));
    const int viewer = test::process_id_in(folder / "viewer");
    // The thread names itself once it runs.
    EXPECT_TRUE(test::eventually([] { return threads_named("detached") == 1; }));
    stop_waiting_for_detached();
    EXPECT_EQ(threads_named("detached"), 0);
    EXPECT_EQ(kill(viewer, 0), 0);
    kill(viewer, SIGKILL);
    // With the waiting stopped, reaping falls to the test. Getting the id back also proves that
    // nothing else had reaped it.
    EXPECT_EQ(waitpid(viewer, nullptr, 0), viewer);
    EXPECT_FALSE(reported);

    std::atomic<int> code = 0;
    // Stopping is not final: a later detached start is waited for and reported again.
    must(spawn_detached(shell("exit 3"), [&](ExitStatus status) { code = *status.code(); }));
    EXPECT_TRUE(test::eventually([&] { return code == 3; }));
}

TEST_F(Processes, OnlyExecutableFilesAreFoundInPath) {
    // Makes `a/tool` a folder, while `b/tool` is a file without the right to execute. The search
    // must pass over both, and over the empty entry, to reach the link in `c`.
    folder.write("a/tool/x", "");
    folder.write("b/tool", "");
    must(create_folders(folder / "c"));
    must(create_link(test::write_script(folder / "real", ""), folder / "c/tool"));
    test::ScopedVariable path("PATH", fmt::format("{0}/a:{0}/b::{0}/c", folder.path()));
    EXPECT_EQ(find_in_path("tool"), folder / "c/tool");
    EXPECT_EQ(find_in_path("real"), std::nullopt);
    // The empty entry means our working folder, never the child's.
    EXPECT_FALSE(run({.program = "real", .folder = folder.path()}));
}

TEST(FileLock, ExcludesOthersUntilDestroyed) {
    test::TemporaryFolder folder;
    EXPECT_TRUE(FileLock::open(folder / "lock", FileLock::IfMissing::Fail).error().is_not_found());
    std::optional first = must(FileLock::open(folder / "lock"));
    auto second = must(FileLock::open(folder / "lock"));
    EXPECT_TRUE(must(first->try_lock_for(std::chrono::milliseconds(50))));
    // Both locks are held by this one process, so the exclusion goes by each opening of the file
    // and not by process.
    EXPECT_FALSE(must(second.try_lock()));
    EXPECT_FALSE(must(second.try_lock_for(std::chrono::milliseconds(50))));
    std::jthread cancelled(
        [&](std::stop_token stop) { EXPECT_EQ(error_of(second.lock(stop)), "cancelled"); });
    cancelled.request_stop();
    cancelled.join();
    // Declared last, the waiter is joined first, while `second` still exists. The join returns
    // only because the reset below gives up the first lock.
    std::jthread waiter([&] { EXPECT_TRUE(second.lock()); });
    first.reset();
}

}  // namespace
}  // namespace quorbin::os
