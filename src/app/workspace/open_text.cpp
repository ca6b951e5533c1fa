#include "app/workspace/compile/compile_state.h"
#include "app/workspace/compile/image_dirs.h"
#include "app/workspace/workspace.h"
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

}  // namespace

void Workspace::read_open_text() {
    if (!latex_open()) {
        text_task = {};
        if (text_document()) {
            outline.emplace();
            compile::open_preamble_read(*this, {});
            notify();
        }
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
