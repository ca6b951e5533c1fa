#include "app/visual/editor/editor.h"
#include "app/workspace/compile/compile_state.h"
#include "app/workspace/compile/image_dirs.h"
#include "app/workspace/workspace.h"
#include "latex/index/index.h"
#include "latex/outline.h"
#include "latex/references/references.h"
#include "support/rope.h"
#include "tamsi/base/input/state.h"

namespace quorbin::application {

namespace {

/// What a reading of the open text finds.
struct Reading {
    std::vector<latex::Heading> headings;
    /// The `\graphicspath` of its preamble.
    std::vector<std::string> image_folders;
};

/// Hands the project's citation keys to the visual editor, which marks citations of unknown keys.
void share_cite_keys(Workspace& workspace) {
    const auto& index = *workspace.cells.index;
    if (!index)
        return;
    std::set<std::string> keys;
    for (const auto& [key, entry] : index->entries)
        keys.insert(key);
    std::shared_ptr<const std::set<std::string>> shared;
    if (!keys.empty())
        shared = std::make_shared<const std::set<std::string>>(std::move(keys));
    workspace.visual_editor.update(
        [&](visual::editor::VisualEditor& editor) { editor.set_cite_keys(std::move(shared)); });
}

}  // namespace

void Workspace::read_open_text() {
    if (!latex_open()) {
        text_task = {};
        if (text_document()) {
            outline.emplace();
            compile::open_preamble_read(*this, {});
            notify();
        }
        share_cite_keys(*this);
        return;
    }
    struct Snapshot {
        SharedString path;
        std::uint64_t version;
    };
    const Snapshot snapshot{text_document()->path, source->text_generation()};
    auto apply = callback([snapshot](Workspace& workspace, Reading reading) {
        const Document* open = workspace.text_document();
        if (!open || !open->latex || open->path != snapshot.path ||
            workspace.source->text_generation() != snapshot.version)
            return;
        compile::open_preamble_read(workspace, std::move(reading.image_folders));
        share_cite_keys(workspace);
        if (workspace.outline != reading.headings) {
            workspace.outline = std::move(reading.headings);
            workspace.notify();
        }
    });
    text_task = spawn([apply, text = source->text()]() mutable -> Task<> {
        apply(co_await in_background([text] {
            const std::string whole = text.to_string();
            return Reading{latex::headings(whole), latex::references::preamble_graphics_dirs(whole)};
        }));
    });
}

}  // namespace quorbin::application
