/*
 * Checks how a key finds its actions: first the predicates that say where in the window a binding
 * holds, then the order a `Keymap` gives to the bindings that match, then the building of actions
 * from a name and JSON.
 */
#include "platform/input/keymap.h"
#include "support/json.h"
#include "testing/results.h"

#include <gmock/gmock.h>

namespace quorbin::test {
namespace {

// The result is how many contexts of the path, counted from the root, lead to the deepest match;
// an empty predicate matches at the full depth. Both sides of `&&` must hold at one place, so
// "Root && Dialog" fails. A negation looks at the whole path: "Dialog && !Input" fails because of
// the Input below the Dialog.
TEST(KeyContextPredicates, HoldAtTheDeepestPlaceTheyCan) {
    const KeyContext path[] = {"Root", "Dialog", "Input mode=editor"};
    const std::pair<const char*, std::optional<std::size_t>> cases[] = {
        {"", 3},
        {"Root", 1},
        {"Input", 3},
        {"In", {}},
        {"Tree", {}},
        {"Root > Input", 3},
        {"Root > Dialog > Input", 3},
        {"Input > Root", {}},
        {"Input > Input", {}},
        {"mode=editor", 3},
        {"Input && mode == editor", 3},
        {"Input && mode != editor", {}},
        {"Dialog && !Input", {}},
        {"Dialog && !Tree", 2},
        {"Root && Dialog", {}},
        {"(Tree || Dialog) > Input", 3},
    };
    for (auto [source, depth] : cases)
        EXPECT_EQ(must(KeyContextPredicate::parse(source)).depth_in(path), depth) << source;
    for (const char* source : {"A >", "(A", "A B", "&& A", "mode ="})
        EXPECT_FALSE(KeyContextPredicate::parse(source)) << source;
}

struct Pick {
    static constexpr std::string_view name = "keymap_test::Pick";
    int number;

    static Result<Pick> from_json(const Json& json) { return Pick{TRY(json.field<int>("number"))}; }
    bool operator==(const Pick&) const = default;
};

// For Dialog and Input, 4, 3 and 1 all hold at depth 2, so the latest added leads, and 2 follows
// from depth 1. `NoAction` ends the list where it stands: inside Content it cuts off 2, and with
// Content deepest it comes ahead of 3, leaving nothing.
TEST(Keymaps, PutTheDeepestFirstAndAmongEqualsTheLatest) {
    Keymap keymap;
    keymap.add({{"enter", Pick{1}, "Input"},
                {"enter", Pick{2}, "Dialog"},
                {"enter", Pick{3}},
                {"enter", Pick{4}, "Dialog > Input"},
                {"shift-enter", Pick{5}, "Input"},
                {"enter", NoAction{}, "Content"}});
    auto tried = [&](std::vector<KeyContext> path) {
        std::vector<int> numbers;
        for (const AnyAction& action : keymap.actions_for(must(Keystroke::parse("enter")), path))
            numbers.push_back(action.as<Pick>()->number);
        return numbers;
    };
    EXPECT_EQ(tried({"Dialog", "Input"}), (std::vector{4, 3, 1, 2}));
    EXPECT_EQ(tried({"Dialog", "Content", "Input"}), (std::vector{4, 3, 1}));
    EXPECT_THAT(tried({"Dialog", "Content"}), testing::IsEmpty());

    const KeyContext path[] = {"Dialog", "Input"};
    EXPECT_EQ(keymap.bindings_for(Pick{4}, path).size(), 1);
    EXPECT_EQ(keymap.bindings_for(Pick{1}, path).size(), 0) << "its key goes to another action here";
    EXPECT_EQ(keymap.bindings_for(Pick{1}).size(), 1);
}

TEST(Actions, AreBuiltByNameFromJson) {
    // Naming `Pick` twice shows that registering an action again is accepted.
    register_actions<Pick, NoAction, Pick>();
    EXPECT_EQ(must(build_action("keymap_test::Pick", Json::object({{"number", 4}}))), AnyAction(Pick{4}));
    EXPECT_TRUE(must(build_action("keymap::NoAction", "ignored")).is<NoAction>());
    EXPECT_FALSE(build_action("keymap_test::Pick", Json()));
    EXPECT_FALSE(build_action("keymap_test::Unknown", Json()));
}

}  // namespace
}  // namespace quorbin::test
