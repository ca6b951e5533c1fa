/*
 * Builds a source editor and a visual editor over it the first time the root is drawn, and gives
 * tests short ways to open the file, read the source's active selection and look into the math
 * tip. The visual editor starts hidden and follows nothing until it is told that a file was
 * opened, so a test of what it shows calls open_fresh first.
 */
#pragma once

#include "../visual_fixture.h"
#include "app/visual/assets.h"
#include "app/visual/editor/editor.h"
#include "app/visual/editor/math_tip.h"
#include "app/visual/find/find.h"
#include "app/visual/rows/build.h"
#include "app/visual/rows/rows.h"
#include "core/project/project.h"
#include "latex/editing/edit.h"
#include "latex/labels/labels.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/display/decoration_handles.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/input/view/interaction.h"
#include "tamsi/component/theme/theme.h"
#include "testing/gate.h"

#include <chrono>
#include <functional>
#include <set>
#include <stop_token>
#include <string_view>
#include <utility>
#include <vector>

// A visual editor over a source editor in a window, on a short paper unless a test opens another, and a
// gate that holds a typesetter back until a test lets it through.
namespace quorbin::application::visual::editor::editor_testing {

using tamsi::base::input::InputBaseState;
using testing::pixels_of;

// Tests find offsets by searching this text. Hello starts at 41, after 24 bytes of class line and
// 17 of begin line; the first formula's dollar is at 47, the blank formula's at 59 and Second at
// 70.
constexpr std::string_view paper = "\\documentclass{article}\n"
                                   "\\begin{document}\n"
                                   "Hello $x + y$ and $ $ here.\n"
                                   "\n"
                                   "Second paragraph.\n"
                                   "\\end{document}\n";

class VisualEditorTest : public testing::VisualFixture {
protected:
    void SetUp() override {
        show_in_root([this](Context& context) -> Element {
            // The callback can run again for a later frame; only the first run makes the editors,
            // so their state survives.
            if (!editor) {
                source = tamsi::base::input::make_editor(context, {"latex", std::string(paper)});
                editor = make_entity<VisualEditor>(source, untypeset_pictures());
            }
            return editor;
        });
    }

    void open_fresh(SyncReason reason = SyncReason::Fresh) {
        update([&](Context&) { editor.update([&](VisualEditor& self) { self.file_opened(true, reason); }); });
    }
    const tamsi::base::input::CursorSelection& selection() const { return source->selections().active(); }
    template <typename T>
    const T* tip() const {
        // A Tip is held through a unique_ptr and the other states by value, so a Tip takes one
        // more step to reach. Null means another state is held.
        if constexpr (std::same_as<T, math_tip::Tip>) {
            const auto* shown = std::get_if<std::unique_ptr<math_tip::Tip>>(&editor->math_tip);
            return shown ? shown->get() : nullptr;
        } else {
            return std::get_if<T>(&editor->math_tip);
        }
    }
};

using quorbin::test::Gate;

}  // namespace quorbin::application::visual::editor::editor_testing
