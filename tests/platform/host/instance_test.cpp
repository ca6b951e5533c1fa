#include "host_fixture.h"
#include "platform/host/desktop/instance.h"
#include "testing/temporary_folder.h"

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

}  // namespace
}  // namespace quorbin::test
