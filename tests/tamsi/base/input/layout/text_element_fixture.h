/*
 * Shows one input in a test window, lets a test change it, and reads back what was last laid out.
 * show_input opens the window before the input exists, then creates the input, sets its colours,
 * focuses it and draws, so a test calls it, or show_editor, before it changes or reads the input.
 * After that, change alters the state and asks for a frame, and the readers take their positions
 * from the last layout.
 */
#pragma once

#include "platform/entity/global.h"
#include "platform/text/text_system.h"
#include "support/strings.h"
#include "tamsi/base/init.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/display/decoration_handles.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/features/editor_extras.h"
#include "tamsi/base/input/features/search.h"
#include "tamsi/base/input/folding.h"
#include "tamsi/base/input/geometry.h"
#include "tamsi/base/input/layout/highlights.h"
#include "tamsi/base/input/layout/outlines.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/theme.h"
#include "ui_testing/ui_test.h"

#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <random>
#include <ranges>

// A code editor in a window of its own, with the highlighter and spacers that its tests count the calls of.
namespace quorbin::tamsi::base::input::text_element_testing {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr float line_height = 20;

// Sampled pixels are compared as red, green and blue without alpha, unlike packed colours, which
// carry the alpha in their last byte.
constexpr uint32_t white = 0xFFFFFF;

/// Makes everything red, and notes what it was asked.
struct RedHighlighter final : InputHighlighter {
    std::string_view language() const override { return "red"; }
    void update(const HighlighterUpdate&) override {}
    std::vector<Highlight> styles(Range range, const HighlightStyleResolver&) override {
        asked.push_back(range);
        return {{range, {.color = colors::red}}};
    }
    // Offers no folds of its own; tests that fold set their own candidates.
    std::vector<FoldRange> fold_ranges(const Rope&) override { return {}; }
    std::vector<FoldRange> fold_ranges_for_edit(Range, const Rope&) override { return {}; }

    std::vector<Range> asked;
};

struct CountingSpacers final : SpacerProvider {
    std::vector<Spacer> spacers(Range) override {
        ++times_asked;
        return {{.line = 0, .rows = 2, .background = colors::blue}};
    }
    int times_asked = 0;
};

class TextElementTest : public test::UiTest {
protected:
    TextElementTest() { base::init(); }

    void show_input(FunctionRef<Entity<InputBaseState>(Context&)> make, Size size) {
        show(
            [this](Context&) -> Element {
                auto root = div()
                                .flex_col()
                                .size_full()
                                .bg(colors::white)
                                .font_family("Menlo")
                                .text_size(Length(text_size))
                                .line_height(Length(line_height));
                if (text_color)
                    root.text_color(*text_color);
                // The window's first frame is built before show_input has made the input, and a
                // test may drop the input later, so the root has to do without it.
                if (input)
                    root.child(fills_window ? Element(input) : Element(div().child(input)));
                return root;
            },
            size);
        update([&](Context& context) { input = make(context); });
        change([](InputBaseState& state) {
            state.display().editor_style = {.background = colors::white,
                                            .selection = colors::red,
                                            .caret = colors::blue,
                                            .active_line_background = colors::yellow};
            state.focus();
        });
        redraw();
    }
    void show_editor(std::string text, Size size = {400, 200}) {
        show_input([&](Context& context) { return make_editor(context, {.default_value = text}); }, size);
    }
    // Ends with notify, which asks for a frame whatever was changed. A test of what draws a frame
    // by itself has to update the input directly.
    void change(FunctionRef<void(InputBaseState&)> change) {
        update([&](Context&) {
            input.update(change);
            input.notify();
        });
    }
    void select(Range range) {
        change([&](InputBaseState& state) { state.buffer().selections().active_mut().set_range(range); });
    }

    // Needs a frame that has laid out the input.
    const LastLayout& layout() const { return *input->display().last_layout; }
    const InputLine& first_row(size_t line) const { return layout().line(line)->layout.row(0); }
    // Zero at the top and negative further down: -1460 means that 1460 of the content lies above
    // the view.
    double scroll_y() const { return scroll_offset(*input).y; }
    std::optional<double> taken_anchor() {
        return input.update([](InputBaseState& state) { return take_anchored_offset(state); });
    }
    float cell() const { return layout().space_width; }
    // Counts columns and rows from 0, and holds only for an input at the window's top left that is
    // not scrolled: row 1 has its centre at y 30.
    Point cell_center(float column, float row) const {
        return {layout().text_x + (column + 0.5F) * cell(), (row + 0.5F) * line_height};
    }

    Entity<InputBaseState> input;
    // Cleared before show_input to put the input in a plain div, where its height is its own and
    // not the window's.
    bool fills_window = true;
    float text_size = 14;
    std::optional<Hsla> text_color;
};

}  // namespace quorbin::tamsi::base::input::text_element_testing
