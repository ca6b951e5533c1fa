/*
 * Checks that a burst of debounced requests runs its action once, after the last one, and not at
 * all when the owner is gone.
 */
#include "app/common/debounce.h"
#include "ui_testing/ui_test.h"

namespace quorbin::application {
namespace {

using namespace std::chrono_literals;
using DebounceTest = test::UiTest;

struct Owner : Model {
    Task<> pending;
};

TEST_F(DebounceTest, ABurstGivesOneFollowUpAndAnOwnerThatIsGoneNone) {
    int runs = 0;
    auto request = [&](Owner& self) { self.pending = debounce::after(150ms, self, [&] { ++runs; }); };
    auto owner = make_entity<Owner>();
    for (int count = 0; count < 10; ++count) {
        advance(50ms);
        owner.update(request);
    }
    // Each request replaced the task before it, so the 150 ms count from the tenth request alone.
    advance(149ms);
    EXPECT_EQ(runs, 0);
    advance(1ms);
    EXPECT_EQ(runs, 1);

    owner.update(request);
    owner = {};
    advance(1s);
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace quorbin::application
