/*
 * Plays both sides of a hand-over between starts of one program through a local socket. The test's
 * own thread is the running program: it holds the listener and runs the events, while later starts
 * come from other threads or forked children. A wait for an answer therefore goes through
 * while_running or runs_until, because blocking this thread would leave the listener without its
 * turn. What the listener receives gathers in opened. Children forked to act under another name or
 * user report through their exit status.
 */
#include "host_fixture.h"
#include "platform/host/desktop/instance.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <future>
#include <latch>

namespace quorbin::test {
namespace {

using desktop::hand_over;
using desktop::instance_socket;
using desktop::InstanceListener;
using desktop::take_turn;

class InstanceTest : public HostTest {
protected:
    // The base class has set its environment variables by now, so the host comes up on the
    // offscreen platform before a test body changes anything.
    InstanceTest() { start_host(); }

    /// Hands `urls` over from another thread, as another program would, while this one runs its events.
    bool handed(const std::vector<std::string>& urls) {
        // Capturing urls by reference holds because while_running does not return before the
        // thread has finished.
        return while_running([&] { return hand_over(socket, urls); });
    }
    /// What `start` gives on another thread, while this one runs its events.
    static bool while_running(std::function<bool()> start) {
        auto starting = std::async(std::launch::async, std::move(start));
        // The zero wait only asks whether the result is there, so events run between two looks. If
        // the time runs out, the failure is recorded and get still waits for the thread.
        EXPECT_TRUE(runs_until(
            [&] { return starting.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return starting.get();
    }

    /// A program that runs, listening at `socket`.
    std::unique_ptr<InstanceListener> listening(std::optional<os::LocalListener> socket = std::nullopt) {
        // A listener passed in already holds the socket and is moved on; otherwise the path is
        // bound here. The callback refers to the fixture, so the result must not outlive the test.
        return std::make_unique<InstanceListener>(
            socket ? std::move(*socket) : must(os::LocalListener::listen(this->socket)),
            [&](std::vector<std::string> urls) { opened.push_back(std::move(urls)); });
    }

    // Declared before socket, whose initial value is built from it.
    TemporaryFolder folder;
    std::string socket = (folder / "quorbin.socket").string();
    std::vector<std::vector<std::string>> opened;
};

TEST_F(InstanceTest, ALaterStartHandsItsRequestToTheRunningProgram) {
    EXPECT_FALSE(hand_over(socket, {"file:///tmp/paper/main.tex"}));

    const auto listener = listening();
    EXPECT_TRUE(handed({"file:///tmp/paper/main.tex"}));
    // A start without files still reaches the running program, as an empty list.
    EXPECT_TRUE(handed({}));
    EXPECT_THAT(opened, testing::ElementsAre(std::vector<std::string>{"file:///tmp/paper/main.tex"},
                                             std::vector<std::string>{}));
}

TEST_F(InstanceTest, AProgramThatEndedWithoutCleaningUpLeavesNoTraceThatMatters) {
    listening().reset();
    // A listener that was killed leaves its socket file behind; nothing answers there.
    folder.write("quorbin.socket", "");
    EXPECT_FALSE(hand_over(socket, {}));
    // Listening has to succeed although a file already stands at the path.
    const auto listener = listening();
    EXPECT_TRUE(handed({"file:///tmp/x.tex"}));
    EXPECT_EQ(opened.size(), 1U);
}

TEST_F(InstanceTest, AStartThatGaveUpWaitingLeavesTheProgramRunning) {
    const auto listener = listening();
    // The connection is a temporary that ends with this statement, before any events run here, so
    // the sender is gone by the time its request is handled.
    must(os::send_all(must(os::connect_local(socket)), "file:///tmp/x.tex\n\n"));
    EXPECT_TRUE(runs_until([&] { return !opened.empty(); }));
    EXPECT_TRUE(handed({}));
}

TEST_F(InstanceTest, OfStartsAtOnceOneRunsAndEveryOtherHandsOverToIt) {
    constexpr int starts = 24;
    // Holds each thread until all 24 have arrived, so that the turns compete. This needs
    // launch::async: a deferred start would never arrive.
    std::latch together(starts);
    std::vector<std::future<Start>> turns;
    turns.reserve(starts);
    for (int start = 0; start < starts; ++start) {
        turns.push_back(std::async(std::launch::async, [&, start] {
            together.arrive_and_wait();
            return take_turn(socket, {fmt::format("file:///tmp/{}.tex", start)});
        }));
    }
    // The one that listens runs here, and answers the others as they come.
    std::unique_ptr<InstanceListener> running;
    int listened = 0;
    int handed = 0;
    // The futures are polled together, not awaited in order: one that hands over may finish only
    // after a later one in the list has given its listener to this thread.
    EXPECT_TRUE(runs_until([&] {
        for (auto& turn : turns) {
            // Calling get leaves a future invalid, so a turn already collected is passed over.
            if (!turn.valid() || turn.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                continue;
            Start start = turn.get();
            handed += start.handed;
            // A second listener would raise the count and fail the check below, without replacing
            // the one that runs.
            if (start.later_starts && ++listened == 1)
                running = listening(std::move(start.later_starts));
        }
        return std::ranges::none_of(turns, &std::future<Start>::valid);
    }));
    EXPECT_EQ(listened, 1);
    EXPECT_EQ(handed, starts - 1);
    EXPECT_EQ(opened.size(), static_cast<std::size_t>(starts - 1));
    // A start after them all finds the one that runs.
    EXPECT_TRUE(while_running([&] { return take_turn(socket, {}).handed; }));
}

TEST_F(InstanceTest, TheSocketLiesWhereOnlyItsUserReachesIt) {
    // With HOME here and XDG_STATE_HOME unset, the state folder becomes .local/state under the
    // temporary folder, which is where made points.
    const ScopedVariable home("HOME", folder.path().string());
    const ScopedVariable state("XDG_STATE_HOME", std::nullopt);
    const Path made = folder / ".local/state/Quorbin/instance";
    // The runtime folder when it is there, else one of our own in the state folder.
    for (const auto& [runtime, place] :
         {std::pair<std::optional<std::string>, Path>{folder.path().string(), folder.path()},
          {std::nullopt, made},
          {"relative", made},
          {(folder / "missing").string(), made}}) {
        const ScopedVariable variable("XDG_RUNTIME_DIR", runtime);
        const Path found = must(instance_socket({"Quorbin", "quorbin"}));
        EXPECT_TRUE(found.is_absolute()) << found;
        EXPECT_EQ(found.parent_path(), place) << runtime.value_or("none");
    }
    struct stat status{};
    ASSERT_EQ(stat(made.c_str(), &status), 0);
    // The mask drops the file type bits; 0700 leaves rights to the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0700U);
}

TEST_F(InstanceTest, MachinesThatShareAHomeListenApartOnTheSameDisplay) {
    const ScopedVariable home("HOME", folder.path().string());
    const ScopedVariable state("XDG_STATE_HOME", std::nullopt);
    const auto both = [&] {
        std::pair<Path, Path> paths;
        {
            // The inner block ends this setting before the next one unsets the same variable.
            const ScopedVariable runtime("XDG_RUNTIME_DIR", folder.path().string());
            paths.first = must(instance_socket({"Quorbin", "quorbin"}));
        }
        const ScopedVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
        paths.second = must(instance_socket({"Quorbin", "quorbin"}));
        return paths;
    };
    const auto here = both();
    // Another machine is this one under another name. Its status says whether the names came out as they
    // should: the runtime folder is the machine's own, the state folder lies in the shared home.
    constexpr int cannot_rename = 3;
    const pid_t other = fork();
    if (other == 0) {
        constexpr std::string_view name = "another-machine";
        // A separate UTS namespace confines the new name to the child. Leaving by _exit skips
        // destructors, so the child does not remove the folder that the parent still uses.
        if (unshare(CLONE_NEWUTS) != 0 || sethostname(name.data(), name.size()) != 0)
            _exit(cannot_rename);
        const auto there = both();
        _exit(there.first == here.first && there.second != here.second ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == cannot_rename)
        GTEST_SKIP() << "this machine cannot be given another name";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(InstanceTest, TheRunningProgramTakesNothingFromAnotherUser) {
    if (getuid() != 0)
        GTEST_SKIP() << "only the superuser can connect as another user";
    const auto listener = listening();
    // As if the socket lay where its rights did not keep others out.
    ASSERT_EQ(chmod(folder.path().c_str(), 0777), 0);
    ASSERT_EQ(chmod(socket.c_str(), 0777), 0);
    sockaddr_un address{.sun_family = AF_UNIX};
    // The address starts zeroed and the copy stops one byte short, so the path stays terminated.
    socket.copy(address.sun_path, sizeof(address.sun_path) - 1);
    // Its status says whether it was answered.
    const pid_t other = fork();
    if (other == 0) {
        const int peer = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // The user changes before connecting, because the system records a peer's credentials at
        // connect.
        if (setuid(65534) != 0 ||
            connect(peer, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
            _exit(2);
        // The program may have closed the connection already, which refuses it too.
        constexpr std::string_view message = "file:///tmp/x.tex\n\n";
        // MSG_NOSIGNAL turns a closed connection into EPIPE, where a signal would end the child
        // without a status.
        if (send(peer, message.data(), message.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(message.size()))
            _exit(errno == EPIPE || errno == ECONNRESET ? 0 : 2);
        pollfd waiting{.fd = peer, .events = POLLIN, .revents = 0};
        char answer = 0;
        // A closed connection also wakes poll, but read then gives 0 and the child exits with 0; a
        // byte of answer gives 1.
        _exit(poll(&waiting, 1, 10'000) == 1 && read(peer, &answer, 1) == 1 ? 1 : 0);
    }
    int status = 0;
    // WNOHANG returns 0 while the child lives, so the listener's events keep running.
    EXPECT_TRUE(runs_until([&] { return waitpid(other, &status, WNOHANG) == other; }));
    EXPECT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "another user's start was answered or could not connect";
    EXPECT_THAT(opened, testing::IsEmpty());
}

TEST(Instance, ALaterStartHandsNothingToAProgramOfAnotherUser) {
    if (getuid() != 0)
        GTEST_SKIP() << "only the superuser can listen as another user";
    TemporaryFolder folder;
    const std::string socket = (folder / "quorbin.socket").string();
    sockaddr_un address{.sun_family = AF_UNIX};
    socket.copy(address.sun_path, sizeof(address.sun_path) - 1);
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    // It listens as nobody, says so, and takes whatever it is handed.
    int listens[2];
    ASSERT_EQ(pipe(listens), 0);
    const pid_t other = fork();
    if (other == 0) {
        // Listening comes after the change of user, since the credentials a connecting program
        // sees are those at listen. The byte in the pipe tells the parent that connecting can now
        // succeed.
        if (setuid(65534) != 0 || listen(listening, 1) != 0 || write(listens[1], "", 1) != 1)
            _exit(1);
        const int peer = accept(listening, nullptr, nullptr);
        char message[256];
        // Answers what it reads with a newline, so a refusal cannot be put down to silence.
        while (read(peer, message, sizeof(message)) > 0 && write(peer, "\n", 1) != 1) {
        }
        _exit(0);
    }
    char listening_now = 0;
    ASSERT_EQ(read(listens[0], &listening_now, 1), 1);
    // Called directly, without running events, as the other side is a process of its own.
    EXPECT_FALSE(hand_over(socket, {"file:///tmp/paper/main.tex"}));
    // The child may still be blocked in accept, so it is ended before it is reaped.
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    for (const int descriptor : {listening, listens[0], listens[1]})
        close(descriptor);
}

}  // namespace
}  // namespace quorbin::test
