/*
 * Hosts one focused input in a test window and translates between marked strings and its text and
 * selections. The wrapper around the input counts the actions and wheel events that reach it,
 * while subscriptions collect what the input announces. A test calls show before anything else
 * that touches the input.
 */
#include "tamsi/base/input/editing/input_fixture.h"

#include "platform/element/div.h"
#include "tamsi/base/input/commands/key_bindings.h"
#include "tamsi/base/input/geometry.h"

namespace quorbin::tamsi::base::input {

InputFixture::InputFixture() {
    init();
    UiTest::show([this](Context&) { return surroundings(); });
}

Element InputFixture::surroundings() {
    auto around = div().size_full().font_family("monospace").on_scroll_wheel([this] { ++escaped; });
    // Listens in the bubble phase, after the input has had its turn, so the count rises only for
    // keys the input let go.
    for (const auto& key : default_keys(os::current_system))
        around.interactivity().on_action(key.action.type(), DispatchPhase::Bubble, [this] { ++escaped; });
    // The window is first drawn from the constructor, before there is an input.
    if (input)
        around.child(input);
    return around;
}

void InputFixture::show(Entity<InputBaseState> new_input) {
    input = std::move(new_input);
    // Drops the subscriptions to the input shown before, so that its events no longer land in the
    // shared lists.
    subscriptions_.clear();
    subscriptions_.push_back(
        subscribe<InputEvent>(input, [this](InputEvent event) { events.push_back(event); }));
    subscriptions_.push_back(subscribe<InputEditsEvent>(input, [this](const InputEditsEvent& event) {
        for (const auto& record : event.edits)
            edits.push_back(record.edit);
    }));
    input.update(&InputBaseState::focus);
    redraw();
    // Comes after focusing and drawing, so that nothing they cause counts towards the test.
    events.clear();
    escaped = 0;
}

void InputFixture::update(FunctionRef<void(InputBaseState&)> change) {
    input.update(change);
    input.notify();
    settle();
}

void InputFixture::dispatch(AnyAction action) {
    UiTest::update([&](Context& context) { context.dispatch_action(std::move(action)); });
}

void InputFixture::set(std::string_view marked) {
    update([&](InputBaseState& state) {
        // The text goes in without its marks first, because the selections are then placed on
        // offsets in that text.
        state.change_text(TextReplacement::whole(without_marks(marked)), ChangeOptions::start_over());
        select_marks(state.buffer().selections(), marked);
    });
    events.clear();
    edits.clear();
    escaped = 0;
}

Point InputFixture::at(size_t offset) const {
    return laid_out_bounds(*input, Range::at(offset)).value().center();
}

void InputFixture::check(std::initializer_list<KeyCase> cases) {
    for (const auto& [before, keys, after] : cases) {
        set(before);
        press(keys);
        EXPECT_EQ(shown(), after) << before << " after " << keys;
    }
}

}  // namespace quorbin::tamsi::base::input
