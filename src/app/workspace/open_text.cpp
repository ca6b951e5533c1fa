#include "app/visual/editor/editor.h"
#include "app/workspace/compile/image_folders.h"
#include "app/workspace/disk_sync/disk_sync.h"
#include "app/workspace/language/open_scan.h"
#include "app/workspace/language/workspace_language.h"
#include "app/workspace/workspace.h"
#include "latex/index/index.h"
#include "latex/outline.h"
#include "latex/references/references.h"
#include "latex/scanner/token.h"
#include "support/rope.h"
#include "tamsi/base/input/state.h"

#include <algorithm>

namespace quorbin::application {

namespace {

/// What a reading of the open text finds.
struct Reading {
    std::vector<latex::Heading> headings;
    /// The `\graphicspath` of its preamble.
    std::vector<std::string> image_folders;
    /// None without an index.
    std::optional<std::set<std::string>> cite_keys;
};

/// Hands citation keys to the visual editor, which marks citations of unknown keys.
void set_cite_keys(Workspace& workspace, std::set<std::string> keys) {
    std::shared_ptr<const std::set<std::string>> shared;
    if (!keys.empty())
        shared = std::make_shared<const std::set<std::string>>(std::move(keys));
    workspace.visual_editor.update(
        [&](visual::editor::VisualEditor& editor) { editor.set_cite_keys(std::move(shared)); });
}

/// The keys of the project's entries, with those of the open file as its text reads now: a `\bibitem`
/// typed there counts before it is saved, and one deleted there no longer counts.
std::set<std::string> cite_keys(const latex::Overlay& overlay) {
    const auto keys = overlay.cite_keys();
    return {keys.begin(), keys.end()};
}

/// Whether two outlines show the same headings at the same levels, wherever their lines are.
bool shows_alike(const std::vector<latex::Heading>& one, const std::vector<latex::Heading>& other) {
    return std::ranges::equal(one, other, [](const latex::Heading& a, const latex::Heading& b) {
        return a.title == b.title && a.level == b.level;
    });
}

/// Reads the open text for its outline, preamble and citation keys; or, when it is no LaTeX, shows none.
Task<> read_text(Workspace& workspace) {
    if (!workspace.latex_open()) {
        workspace.text_task = {};
        if (workspace.text_document()) {
            workspace.outline.emplace();
            compile::open_preamble_read(workspace, {});
            workspace.notify();
        }
        if (const auto& index = *workspace.cells.index) {
            std::set<std::string> keys;
            for (const auto& [key, entry] : index->entries)
                keys.insert(key);
            set_cite_keys(workspace, std::move(keys));
        }
        return {};
    }
    struct Snapshot {
        SharedString path;
        std::uint64_t version;
    };
    const Snapshot snapshot{workspace.text_document()->path, workspace.source->text_generation()};
    // The reading is taken as it comes, not copied: a book's outline is thousands of headings.
    auto apply = workspace.callback([snapshot](Workspace& workspace, Reading& reading) {
        const disk_sync::Document* open = workspace.text_document();
        if (!open || !open->latex || open->path != snapshot.path ||
            workspace.source->text_generation() != snapshot.version)
            return;
        compile::open_preamble_read(workspace, std::move(reading.image_folders));
        if (reading.cite_keys)
            set_cite_keys(workspace, std::move(*reading.cite_keys));
        if (workspace.outline != reading.headings) {
            // A line added or taken away above headings only moves them: the outline shows as it did, and
            // a row looks its heading's line up when it is clicked. The window's chrome is not drawn again
            // for that after each Enter.
            const bool moved_only = workspace.outline && shows_alike(*workspace.outline, reading.headings);
            workspace.outline = std::move(reading.headings);
            if (!moved_only)
                workspace.notify();
        }
    });
    // The code checks that follow this pause read the same scan, and so does the index once the autosave
    // has written this text.
    const bool others_follow = language::code_check_due(workspace) || workspace.disk_sync->is_autosave_due();
    // The last scan is read again only around what was edited since.
    language::ScanBase base = workspace.open_scan->base(snapshot.path, workspace.source->buffer());
    return spawn([apply, text = workspace.source->text(), index = *workspace.cells.index, snapshot,
                  scans = workspace.open_scan, others_follow, base = std::move(base)]() mutable -> Task<> {
        apply(co_await in_background([text, index, snapshot, scans, others_follow, base = std::move(base)] {
            const auto scanned = scans->of(snapshot.path, snapshot.version, text, base);
            if (!others_follow)
                scans->drop(snapshot.path, snapshot.version);
            const std::string_view whole = scanned->text;
            Reading reading{scanned->outline()->shown(), latex::references::preamble_graphics_folders(whole)};
            if (index)
                reading.cite_keys = cite_keys(*scanned->overlay(index));
            return reading;
        }));
    });
}

}  // namespace

void Workspace::read_open_text() {
    // A reading of a book takes longer than a pause in typing: the one under way finishes, and one more
    // follows.
    text_reading.request(*this, read_text);
}

}  // namespace quorbin::application
