#include "app/workspace/workspace.h"
#include "latex/outline.h"
#include "support/rope.h"
#include "tamsi/base/input/state.h"

namespace quorbin::application {

void Workspace::read_open_text() {
    if (!latex_open()) {
        text_task = {};
        if (text_document()) {
            outline.emplace();
            notify();
        }
        return;
    }
    struct Snapshot {
        SharedString path;
        std::uint64_t version;
    };
    const Snapshot snapshot{text_document()->path, source->text_generation()};
    auto apply = callback([snapshot](Workspace& workspace, std::vector<latex::Heading> headings) {
        const Document* open = workspace.text_document();
        if (!open || !open->latex || open->path != snapshot.path ||
            workspace.source->text_generation() != snapshot.version)
            return;
        if (workspace.outline != headings) {
            workspace.outline = std::move(headings);
            workspace.notify();
        }
    });
    text_task = spawn([apply, text = source->text()]() mutable -> Task<> {
        apply(co_await in_background([text] { return latex::headings(text.to_string()); }));
    });
}

}  // namespace quorbin::application
