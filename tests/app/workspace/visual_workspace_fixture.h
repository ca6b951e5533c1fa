#pragma once

#include "app/visual/editor/editor.h"
#include "workspace_fixture.h"

namespace quorbin::application {

/// The workspace fixture for tests that also drive the visual editor.
class VisualWorkspaceFixture : public WorkspaceFixture {
protected:
    /// Selects the source's `start` to `end` in the visual editor, as a click and a drag would.
    void select_in_visual(size_t start, size_t end) {
        update([&](Context&) {
            workspace()->visual_editor.update([&](visual::editor::VisualEditor& editor) {
                editor.select(start, end, visual::editor::CaretIntent::reset());
            });
        });
    }
};

}  // namespace quorbin::application
