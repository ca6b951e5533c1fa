#include "app/common/rerun.h"
#include "ui_testing/ui_test.h"

#include <memory>
#include <vector>

namespace quorbin::application {
namespace {

using namespace std::chrono_literals;
using RerunTest = test::UiTest;

/// Each run reads `text` when it starts and takes a second to finish.
struct Owner : Model {
    Rerun checking;
    int text = 0;
    std::vector<int> started;
    std::vector<int> finished;
    /// Counts the finished runs past the owner's end.
    std::shared_ptr<int> finishes = std::make_shared<int>(0);

    void check() {
        checking.request(*this, [](Owner& self) -> Task<> {
            self.started.push_back(self.text);
            return spawn([self = weak_from(&self), read = self.text, finishes = self.finishes]() -> Task<> {
                co_await sleep(1s);
                ++*finishes;
                self.update([&](Owner& owner) { owner.finished.push_back(read); });
            });
        });
    }
};

TEST_F(RerunTest, ARunAskedForAgainWhileItLastsFinishesAndIsFollowedByOneMore) {
    auto owner = make_entity<Owner>();
    owner.update([](Owner& self) { self.check(); });
    // A burst of edits, each asking for a check, while the first check runs.
    for (int edit = 1; edit <= 9; ++edit) {
        advance(100ms);
        owner.update([&](Owner& self) {
            self.text = edit;
            self.check();
        });
    }
    EXPECT_EQ(owner->started, std::vector<int>{0});
    advance(100ms);
    EXPECT_EQ(owner->finished, std::vector<int>{0});
    EXPECT_EQ(owner->started, (std::vector<int>{0, 9}));
    advance(1s);
    EXPECT_EQ(owner->finished, (std::vector<int>{0, 9}));
    EXPECT_FALSE(owner->checking.is_pending());

    // Asked for once more, after all had finished, it runs at once.
    owner.update([](Owner& self) { self.check(); });
    EXPECT_EQ(owner->started.size(), 3u);
    EXPECT_TRUE(owner->checking.is_pending());
}

TEST_F(RerunTest, CancellingDropsTheRunAndTheOneToFollowAndSoDoesAnOwnerThatIsGone) {
    auto owner = make_entity<Owner>();
    owner.update([](Owner& self) {
        self.check();
        self.check();
        self.checking.cancel();
    });
    advance(2s);
    EXPECT_EQ(owner->started.size(), 1u);
    EXPECT_TRUE(owner->finished.empty());

    owner.update([](Owner& self) {
        self.check();
        self.check();
    });
    const auto finishes = owner->finishes;
    owner = {};
    advance(2s);
    EXPECT_EQ(*finishes, 0);
}

}  // namespace
}  // namespace quorbin::application
