#include "app/workspace/status_bar/status_bar.h"
#include "app/workspace/workspace.h"
#include "tamsi/base/input/state.h"
#include "ui_testing/component_test.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorbin::application {
namespace {

using tamsi::base::input::ChangeOptions;
using tamsi::base::input::InputBaseState;
using tamsi::base::input::TextReplacement;

class StatusBarTest : public test::ComponentTest {
protected:
    void SetUp() override {
        open([&](Context& context) {
            editor = tamsi::base::input::make_editor(context, {.default_value = "first line\nsecond"});
            bar = make_entity<StatusBar>(Entity<Workspace>(), editor);
            return bar;
        });
        counting = observe(bar, [this] { ++notified; });
    }

    void select(Range range) {
        update([&](Context&) {
            editor.update([&](InputBaseState& state) {
                state.buffer().selections().active_mut().set_range(range);
                state.notify();
            });
        });
    }

    Entity<InputBaseState> editor;
    Entity<StatusBar> bar;
    Subscription counting;
    int notified = 0;
};

TEST_F(StatusBarTest, IsDrawnAgainOnlyWhenWhatItShowsChanged) {
    EXPECT_TRUE(shows("Ln 1, Col 1"));

    // The editor tells of changes that the bar does not show, as its highlights and marks: the window shows
    // nothing else, and is not drawn again.
    const std::uint64_t frame = context().frame_number();
    update([&](Context&) { editor.update([](InputBaseState& state) { state.notify(); }); });
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(context().frame_number(), frame);

    select({13, 13});
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(shows("Ln 2, Col 3"));

    // A text typed before the caret's line, which moves the caret with it to where it showed.
    update([&](Context&) {
        editor.update([](InputBaseState& state) {
            state.change_text(TextReplacement::ranges({{.range = {0, 0}, .text = "x"}}), ChangeOptions{});
            state.buffer().selections().active_mut().set_range({14, 14});
            state.notify();
        });
    });
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(shows("Ln 2, Col 3"));

    // A selection shows once it is counted, and goes with it.
    select({1, 6});
    EXPECT_TRUE(shows("5 chars"));
    const int counted = notified;
    select({1, 6});
    EXPECT_EQ(notified, counted);
    select({3, 3});
    EXPECT_FALSE(shows("5 chars"));
    EXPECT_TRUE(shows("Ln 1, Col 4"));
}

}  // namespace
}  // namespace quorbin::application
