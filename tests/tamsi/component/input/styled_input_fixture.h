/*
 * Sets up the window for the input tests and gives them short ways to change the state and measure
 * its text. `show_state` installs the drawing callback first, then makes and focuses the state and
 * draws again. Later frames build the element anew from `input` and `customise`, so both may
 * change between them.
 */
#pragma once

#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/geometry.h"
#include "tamsi/component/input/input.h"
#include "ui_testing/component_test.h"

namespace quorbin::tamsi {

/// One focused input in a window, drawn with the options that `customise` gives it.
class StyledInputFixture : public test::ComponentTest {
protected:
    void show_field(base::input::InputOptions options = {}) {
        show_state([&](Context& context) { return base::input::make_input(context, options); });
    }

    void show_editor(std::string text, Size window = default_window_size) {
        show_state(
            [&](Context& context) { return base::input::make_editor(context, {.default_value = text}); },
            window);
    }

    void show_state(FunctionRef<Entity<InputBaseState>(Context&)> make, Size window = default_window_size) {
        show_in_root(
            [this](Context&) -> Element {
                // The callback is installed before `make` has run, so a frame can come while there
                // is no state yet.
                if (!input)
                    return {};
                Input element = input->is_code_editor() ? Editor(input).size_full() : Input(input);
                element.id("field");
                if (customise)
                    customise(element);
                return div().size_full().p(20_px).child(std::move(element));
            },
            window);
        update([&](Context& context) {
            input = make(context);
            input.update(&InputBaseState::focus);
        });
        redraw();
    }

    void change(FunctionRef<void(InputBaseState&)> edit) {
        update([&](Context&) { input.update(edit); });
    }
    void select(Range range) {
        change([&](InputBaseState& state) { base::input::set_selected_range_with_direction(state, range); });
    }
    Range selection() const { return input->selections().active_range(); }
    // Throws if the range has no layout, so the text must have been drawn, and a line far out of
    // view may not do.
    Bounds bounds_of_text(Range range) const { return base::input::laid_out_bounds(*input, range).value(); }

    Entity<InputBaseState> input;
    std::function<void(Input&)> customise;
};

}  // namespace quorbin::tamsi
