#pragma once

#include "tamsi/base/input/marked_text.h"
#include "tamsi/base/input/state.h"
#include "ui_testing/ui_test.h"

namespace quorbin::tamsi::base::input {

/// A window with one focused input in a monospace font. Texts show their selections as in `marked_text.h`.
class InputFixture : public test::UiTest {
protected:
    struct KeyCase {
        std::string_view before;
        std::string_view keys;
        std::string_view after;
    };

    InputFixture();

    void show(Entity<InputBaseState> new_input);
    void update(FunctionRef<void(InputBaseState&)> change);
    void dispatch(AnyAction action);

    /// Starts over with `marked`, and forgets what was heard so far.
    void set(std::string_view marked);
    std::string shown() const { return with_marks(input->buffer()); }
    void check(std::initializer_list<KeyCase> cases);

    /// The middle of a caret at `offset`, which must be in view.
    Point at(size_t offset) const;

    Entity<InputBaseState> input;
    std::vector<InputEvent> events;
    std::vector<InputEdit> edits;
    /// How many of the input's keys, and of wheel events, have reached the element around it.
    int escaped = 0;

private:
    Element surroundings();

    std::vector<Subscription> subscriptions_;
};

}  // namespace quorbin::tamsi::base::input
