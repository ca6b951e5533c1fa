#include "host_fixture.h"
#include "platform/host/desktop/instance.h"
#include "testing/temporary_folder.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <future>

namespace quorbin::test {
namespace {

using desktop::hand_over;
using desktop::InstanceListener;

class InstanceTest : public HostTest {
protected:
    InstanceTest() { start_host(); }

    /// Hands `urls` over from another thread, as another program would, while this one runs its events.
    bool handed(const std::vector<std::string>& urls) {
        auto handing = std::async(std::launch::async, [&] { return hand_over(socket, urls); });
        EXPECT_TRUE(runs_until(
            [&] { return handing.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return handing.get();
    }

    TemporaryFolder folder;
    std::string socket = (folder / "quorbin.socket").string();
    std::vector<std::vector<std::string>> opened;
};

TEST_F(InstanceTest, ALaterStartHandsItsRequestToTheRunningProgram) {
    EXPECT_FALSE(hand_over(socket, {"file:///tmp/paper/main.tex"}));

    const InstanceListener listener(socket, [&](std::vector<std::string> urls) { opened.push_back(urls); });
    EXPECT_TRUE(handed({"file:///tmp/paper/main.tex"}));
    EXPECT_TRUE(handed({}));
    EXPECT_THAT(opened, testing::ElementsAre(std::vector<std::string>{"file:///tmp/paper/main.tex"},
                                             std::vector<std::string>{}));
}

TEST_F(InstanceTest, AProgramThatEndedWithoutCleaningUpLeavesNoTraceThatMatters) {
    {
        const InstanceListener ended(socket, [](std::vector<std::string>) {});
    }
    // A listener that was killed leaves its socket file behind; nothing answers there.
    folder.write("quorbin.socket", "");
    EXPECT_FALSE(hand_over(socket, {}));
    const InstanceListener listener(socket, [&](std::vector<std::string> urls) { opened.push_back(urls); });
    EXPECT_TRUE(handed({"file:///tmp/x.tex"}));
    EXPECT_EQ(opened.size(), 1U);
}

TEST_F(InstanceTest, TheRunningProgramTakesNothingFromAnotherUser) {
    if (getuid() != 0)
        GTEST_SKIP() << "only the superuser can connect as another user";
    const InstanceListener listener(socket, [&](std::vector<std::string> urls) { opened.push_back(urls); });
    // As if the socket lay where its rights did not keep others out.
    ASSERT_EQ(chmod(folder.path().c_str(), 0777), 0);
    ASSERT_EQ(chmod(socket.c_str(), 0777), 0);
    sockaddr_un address{.sun_family = AF_UNIX};
    socket.copy(address.sun_path, sizeof(address.sun_path) - 1);
    // Its status says whether it was answered.
    const pid_t other = fork();
    if (other == 0) {
        const int peer = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (setuid(65534) != 0 ||
            connect(peer, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
            _exit(2);
        constexpr std::string_view message = "file:///tmp/x.tex\n\n";
        if (write(peer, message.data(), message.size()) != static_cast<ssize_t>(message.size()))
            _exit(2);
        pollfd waiting{.fd = peer, .events = POLLIN, .revents = 0};
        char answer = 0;
        _exit(poll(&waiting, 1, 10'000) == 1 && read(peer, &answer, 1) == 1 ? 1 : 0);
    }
    int status = 0;
    EXPECT_TRUE(runs_until([&] { return waitpid(other, &status, WNOHANG) == other; }));
    EXPECT_TRUE(WIFEXITED(status));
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
        if (setuid(65534) != 0 || listen(listening, 1) != 0 || write(listens[1], "", 1) != 1)
            _exit(1);
        const int peer = accept(listening, nullptr, nullptr);
        char message[256];
        while (read(peer, message, sizeof(message)) > 0 && write(peer, "\n", 1) != 1) {
        }
        _exit(0);
    }
    char listening_now = 0;
    ASSERT_EQ(read(listens[0], &listening_now, 1), 1);
    EXPECT_FALSE(hand_over(socket, {"file:///tmp/paper/main.tex"}));
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    for (const int descriptor : {listening, listens[0], listens[1]})
        close(descriptor);
}

}  // namespace
}  // namespace quorbin::test
