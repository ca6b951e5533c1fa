#include "app/workspace/sidebar/file_tree.h"
#include "app/workspace/sidebar/reference_question.h"
#include "app/workspace/sidebar/reference_scan.h"
#include "app/workspace/sidebar/sidebar.h"
#include "app/workspace/workspace.h"
#include "core/files.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/window/window_ext.h"

#include <algorithm>
#include <iterator>
#include <ranges>

namespace quorbin::application::sidebar {

namespace references = latex::references;
using tamsi::base::input::ChangeOptions;
using tamsi::base::input::InputBaseState;
using tamsi::base::input::TextReplacement;

namespace {

/// The open LaTeX source as the editor holds it, unsaved edits and all.
std::optional<OpenText> open_text(const Workspace& workspace) {
    const disk_sync::Document* open = workspace.text_document();
    if (!open || !core::files::is_tex(open->path))
        return std::nullopt;
    return OpenText{open->path.str(), SharedString(workspace.source->value())};
}

/// Applies the edits as the user's own, last first, so that the earlier offsets stay valid. Returns how
/// many it made.
size_t edit_open_document(Workspace& workspace, const Scan& scan, const UpdateOutcome& outcome) {
    const disk_sync::Document* open = workspace.text_document();
    if (!scan.open || !open)
        return 0;
    const auto edits = open_document_edits(scan, outcome, open->path, workspace.source->value());
    workspace.source.update([&](InputBaseState& source) {
        for (const auto& edit : edits | std::views::reverse) {
            tamsi::base::input::set_selected_range_with_direction(source, edit.range);
            source.change_text(TextReplacement::selections(edit.new_text), ChangeOptions::program());
        }
    });
    return edits.size();
}

/// The file that was open when the update began, if another one is open now: it was saved when it was left,
/// so its references are mended on disk like the others'.
std::optional<Scan> left_meanwhile(const Workspace& workspace, const Scan& scan) {
    const disk_sync::Document* open = workspace.text_document();
    if (!scan.open || (open && open->path == scan.open->path))
        return std::nullopt;
    Scan on_disk = scan;
    on_disk.tex_files = {scan.open->path};
    on_disk.open.reset();
    return on_disk;
}

}  // namespace

Scan reference_scan(const Workspace& workspace, std::string from, std::string to,
                    std::optional<std::string> main) {
    return {open_text(workspace),      std::move(from), std::move(to),
            workspace.tree->tex_files, workspace.files, std::move(main)};
}

void update_references(Workspace& workspace, Scan scan, Context& window) {
    // The editor's text may have changed since the question was asked.
    scan.open = open_text(workspace);
    spawn([weak = weak_from(&workspace), handle = window.handle(), project = workspace.project,
           scan = std::move(scan)]() -> Task<> {
        UpdateOutcome outcome =
            co_await in_blocking_pool([project, scan] { return update_references(scan, *project); });
        std::optional<Scan> left;
        weak.update([&](Workspace& open) { left = left_meanwhile(open, scan); });
        if (left) {
            UpdateOutcome rest =
                co_await in_blocking_pool([project, left] { return update_references(*left, *project); });
            std::ranges::move(rest.found, std::back_inserter(outcome.found));
            std::ranges::move(rest.errors, std::back_inserter(outcome.errors));
        }
        weak.update([&](Workspace& open) {
            Context* window = handle.get();
            if (!window)
                return;
            const size_t open_edits = edit_open_document(open, scan, outcome);
            reload_tree(open);
            tamsi::push_notification(*window, update_message(outcome, open_edits));
            open.notify();
        });
    }).detach();
}

void offer_reference_update(Workspace& workspace, std::string from, std::string to,
                            std::optional<std::string> main, Context& window) {
    // When the main document itself moved, the references are left as they are.
    if (main && core::files::is_under(*main, from))
        return;
    spawn([weak = weak_from(&workspace), handle = window.handle(), project = workspace.project,
           scan = reference_scan(workspace, std::move(from), std::move(to), std::move(main))]() -> Task<> {
        const auto found = co_await in_blocking_pool([project, scan] { return scan.run(*project); });
        weak.update([&](Workspace&) {
            Context* window = handle.get();
            if (!window)
                return;
            ask_reference_update(found, *window, [weak, scan](Context& window) {
                weak.update([&](Workspace& open) { update_references(open, scan, window); });
            });
        });
    }).detach();
}

}  // namespace quorbin::application::sidebar
