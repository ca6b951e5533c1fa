#include "host_fixture.h"
#include "platform/host/desktop/instance.h"
#include "testing/temporary_folder.h"

#include <sys/socket.h>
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
