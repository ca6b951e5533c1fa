/*
 * Runs visual editor tests on a real pair of editors: the source editor holds the text and the
 * selection, and the visual editor is made over it. Keys go through the window as actions, while
 * `act` calls the visual editor directly; both run inside an update. Results are read back from
 * the source editor. `open_paper` has to come first, since it makes both.
 */
#pragma once

#include "../visual_fixture.h"
#include "app/visual/editor/editor.h"
#include "tamsi/base/input/state.h"

#include <string>

namespace quorbin::application::visual::testing {

/// A window with the visual editor shown and focused over a source editor that holds `paper`. Pictures are
/// never typeset.
class EditorFixture : public VisualFixture {
protected:
    // The editors are made only while `editor` is empty. To open another paper in the same test,
    // set `editor = {}` first, or the old pair stays with its old text.
    void open_paper(std::string paper) {
        text = std::move(paper);
        show_in_root([this](Context& context) -> Element {
            if (!editor) {
                // As the workspace makes it.
                source = tamsi::base::input::make_editor(
                    context, {.language = "latex", .default_value = text, .keeps_line_breaks = true});
                editor = make_entity<editor::VisualEditor>(source, untypeset_pictures());
            }
            return editor;
        });
        update([&](Context& window) {
            editor.update([&](editor::VisualEditor& self) {
                self.file_opened(true, editor::SyncReason::Fresh);
                self.focus.focus(window);
            });
        });
        redraw();
    }

    /// Runs `f` on the editor in one update.
    void act(FunctionRef<void(editor::VisualEditor&, Context&)> f) {
        update([&](Context& window) { editor.update([&](editor::VisualEditor& self) { f(self, window); }); });
    }
    void dispatch(AnyAction action) {
        update([&](Context& window) { window.dispatch_action(std::move(action)); });
    }
    void select(std::size_t start, std::size_t end) {
        act([&](editor::VisualEditor& self, Context&) {
            self.select(start, end, editor::CaretIntent::reset());
        });
    }
    // Takes the first match in the whole file, preamble included. A needle that is not found ends
    // only this helper, so the test goes on with the selection it had.
    void select(std::string_view needle) {
        const std::size_t at = source->value().find(needle);
        ASSERT_NE(at, std::string::npos) << needle;
        select(at, at + needle.size());
    }
    // `offset` counts bytes from the needle's start: `caret_at("world", 2)` stands between `wo`
    // and `rld`.
    void caret_at(std::string_view needle, std::size_t offset = 0) {
        const std::size_t at = source->value().find(needle);
        ASSERT_NE(at, std::string::npos) << needle;
        select(at + offset, at + offset);
    }
    std::string value() const { return source->value(); }
    // A reference, unlike the copy that `value` returns: read it again after each key.
    const tamsi::base::input::CursorSelection& selection() const { return source->selections().active(); }
    void undo() {
        act([](editor::VisualEditor& self, Context& window) { self.history(true, window); });
    }

    std::string text;
};

/// `body` as the body of an article.
inline std::string article(std::string_view body) {
    return "\\documentclass{article}\n\\begin{document}\n" + std::string(body) + "\n\\end{document}\n";
}

}  // namespace quorbin::application::visual::testing
