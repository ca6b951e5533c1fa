#pragma once

#include "app/visual/assets.h"
#include "app/visual/editor/editor.h"
#include "platform/element/div.h"
#include "tamsi/base/input/state.h"
#include "testing/temporary_folder.h"
#include "ui_testing/component_test.h"

#include <chrono>
#include <string>

namespace quorbin::application::visual::testing {

/// A visual editor over a source editor in a window of its own, with notifications.
class EditorTest : public quorbin::test::ComponentTest {
protected:
    using InputBaseState = tamsi::base::input::InputBaseState;
    using VisualEditor = editor::VisualEditor;

    void start(std::string_view text, Size size = {1400, 700}) {
        show_in_root([this](Context&) -> Element { return editor ? Element(editor) : Element(div()); }, size);
        update([&](Context& context) {
            source = tamsi::base::input::make_editor(context, {});
            source.update([&](InputBaseState& state) {
                state.change_text(tamsi::base::input::TextReplacement::whole(text),
                                  tamsi::base::input::ChangeOptions::start_over());
            });
            assets = make_entity<Assets>(folder.path() / "cache", 1.0f);
            editor = make_entity<VisualEditor>(source, assets);
            editor.update([](VisualEditor& self) { self.activate(true, editor::SyncReason::Fresh); });
            context.focus(editor->focus);
        });
        redraw();
    }

    /// Runs `f` on the editor in one update of the window.
    template <typename F>
    void on_editor(F f) {
        update([&](Context& context) { editor.update([&](VisualEditor& self) { f(self, context); }); });
    }

    void select(std::size_t anchor, std::size_t head) {
        on_editor(
            [&](VisualEditor& self, Context&) { self.select(anchor, head, editor::CaretIntent::reset()); });
    }
    /// Selects the first occurrence of `what`, or puts the caret before it.
    void select_text(std::string_view what, bool caret = false) {
        const std::size_t at = text().find(what);
        ASSERT_NE(at, std::string::npos) << what;
        select(at, caret ? at : at + what.size());
    }

    std::string text() const { return source->value(); }
    /// Whether a notification says `words`, once it has faded in.
    bool told(std::string_view words) {
        advance(std::chrono::milliseconds(400));
        return shows(words);
    }

    quorbin::test::TemporaryFolder folder;
    Entity<InputBaseState> source;
    Entity<Assets> assets;
    Entity<VisualEditor> editor;
};

}  // namespace quorbin::application::visual::testing
