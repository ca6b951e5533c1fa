#include "support/strings.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/editing/input_fixture.h"
#include "tamsi/base/input/features/search.h"

#include <random>

namespace quorbin::tamsi::base::input {
namespace {

using RandomSession = InputFixture;

TEST_F(RandomSession, KeepsCaretsWholeAndUndoesToTheStart) {
    const auto keys = split("a ( ) space enter tab shift-tab backspace delete ctrl-backspace ctrl-delete "
                            "ctrl-shift-delete left right up down home end pageup pagedown "
                            "shift-left shift-down shift-end ctrl-right ctrl-shift-left alt-shift-down "
                            "alt-shift-up escape ctrl-c ctrl-x ctrl-v ctrl-z ctrl-shift-z",
                            " ");
    const auto start = repeat("  é😀 (one) two three four five six\r\n\ne\u0301\n", 8);
    resize({220, 200});
    show(make_editor(context()));
    set("|" + start);
    input.update(set_search_query, "e", true);

    std::mt19937 random(7);
    const auto anywhere = [&] { return Point{float(random() % 220), float(random() % 200)}; };
    for (int step = 0; step < 800; ++step) {
        switch (random() % 16) {
        case 0: click(anywhere(), MouseButton::Left, {.alt = random() % 2 == 0}); break;
        case 1: drag(anywhere(), anywhere()); break;
        case 2:
            update([&](InputBaseState& state) {
                state.replace_and_mark_text_in_range({}, random() % 3 ? "か" : "", {}, context());
            });
            break;
        default: press(keys[random() % keys.size()]);
        }
        ASSERT_EQ(input->display().display_map.wrapper().text(), input->text()) << step;
        for (const auto& selection : input->selections()) {
            ASSERT_EQ(input->buffer().cursor_boundary(selection.start), selection.start) << step;
            ASSERT_EQ(input->buffer().cursor_boundary(selection.end), selection.end) << step;
        }
    }

    while (input.update(&InputBaseState::replay_history, HistoryDirection::Undo)) {
    }
    EXPECT_EQ(input->value(), start);
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
