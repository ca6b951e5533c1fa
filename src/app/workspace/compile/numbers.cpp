/*
 * Publishes the numbers of a compile to the editor and the workspace's cell, and turns them stale
 * as edits and disk changes reach the document's files. load_numbers reads on a worker;
 * apply_numbers then brings to bear what was edited or changed on disk meanwhile.
 * numbers_follow_disk compares contents on a worker before it marks anything, unless the file set
 * cannot tell. Doubt about whether a file belongs counts as yes, so it leads to stale numbers.
 */
#include "app/workspace/compile/numbers.h"

#include "app/visual/editor/editor.h"
#include "app/workspace/compile/compile_state.h"
#include "app/workspace/compile/document_reader.h"
#include "app/workspace/compile/numbers_job.h"
#include "app/workspace/compile/pipeline.h"
#include "app/workspace/workspace.h"
#include "latex/document/document_files.h"

namespace quorbin::application::compile {

namespace {

using FileSet = std::shared_ptr<const latex::DocumentFiles>;
using latex::labels::Numbers;

/// Whether the file may be part of the document, as far as `numbers` know.
bool belongs(const Numbers& numbers, const std::string& path) {
    if (!numbers.files)
        return true;
    auto held = numbers.files->held(std::span(&path, 1));
    // No answer means that the set cannot tell, which counts as yes; only an empty answer rules
    // the file out.
    return !held || !held->empty();
}

void apply_numbers(Workspace& workspace, std::optional<Numbers> numbers,
                   const std::vector<std::string>& edited) {
    auto& compile = *workspace.compile;
    if (numbers) {
        auto in_document = [&](const std::string& path) { return belongs(*numbers, path); };
        numbers->stale = numbers->stale || std::ranges::any_of(edited, in_document) ||
                         std::ranges::any_of(workspace.edited_files, in_document);
    }
    workspace.visual_editor.update(
        [&](visual::editor::VisualEditor& editor) { editor.set_numbers(numbers); });
    // The editor's completions read this very cell.
    *workspace.cells.numbers = std::move(numbers);
    // Taken once the new numbers are in the cell, since numbers_follow_disk checks against those,
    // and emptied first so that it does not append the paths to the list again.
    auto changed = std::exchange(compile.pending_disk_changes, std::nullopt);
    numbers_follow_disk(workspace, changed.value_or(std::vector<std::string>()));
    workspace.notify();
}

}  // namespace

void load_numbers(Workspace& workspace, std::optional<Path> pdf, FileSet files) {
    auto& compile = *workspace.compile;
    // A copy, because finish may start the next compile right after this call, and recompile
    // clears edited_files. These edits must still count when the numbers arrive.
    std::vector<std::string> edited(workspace.edited_files.begin(), workspace.edited_files.end());
    // Until apply_numbers runs, the cell holds the previous numbers, so paths reported meanwhile
    // are kept here to be checked against the new ones.
    compile.pending_disk_changes.emplace();
    auto load = in_background([pdf = std::move(pdf), files = std::move(files),
                               reader = document_reader(workspace)](std::stop_token stop) {
        return load_numbers_from(pdf, files, reader, std::move(stop));
    });
    compile.numbers_task = spawn([load = std::move(load), workspace = weak_from(&workspace),
                                  edited = std::move(edited)]() mutable -> Task<> {
        auto numbers = co_await std::move(load);
        workspace.update([&](Workspace& self) { apply_numbers(self, std::move(numbers), edited); });
    });
}

void mark_numbers_stale(Workspace& workspace) {
    auto& numbers = *workspace.cells.numbers;
    if (numbers && !numbers->stale) {
        numbers->stale = true;
        workspace.notify();
    }
    // The editor is told even when the cell is empty or was stale already.
    workspace.visual_editor.update(&visual::editor::VisualEditor::numbers_stale);
}

void mark_numbers_stale_for(Workspace& workspace, std::string_view path) {
    const auto& numbers = *workspace.cells.numbers;
    if (numbers && belongs(*numbers, std::string(path)))
        mark_numbers_stale(workspace);
}

void numbers_follow_disk(Workspace& workspace, std::vector<std::string> paths) {
    if (paths.empty())
        return;
    auto& compile = *workspace.compile;
    // Recorded before the early returns below: that the present numbers are absent or stale says
    // nothing about those being loaded.
    if (auto& pending = compile.pending_disk_changes)
        pending->insert(pending->end(), paths.begin(), paths.end());
    const auto& numbers = *workspace.cells.numbers;
    if (!numbers || numbers->stale)
        return;
    auto held = numbers->files ? numbers->files->held(paths) : std::nullopt;
    if (!held) {
        mark_numbers_stale(workspace);
        return;
    }
    if (held->empty())
        return;
    // The worker outlives this call, so it gets its own copies.
    std::vector<std::string> kept(held->begin(), held->end());
    auto check =
        in_background([files = numbers->files, kept = std::move(kept), reader = document_reader(workspace)] {
            const latex::FileReader read = [&](std::string_view path) { return reader.read(path); };
            return files->changed(kept, read);
        });
    spawn([check = std::move(check), files = numbers->files, paths = std::move(paths),
           workspace = weak_from(&workspace)]() mutable -> Task<> {
        const bool changed = co_await std::move(check);
        workspace.update([&](Workspace& self) {
            const auto& now = *self.cells.numbers;
            // The same set means that the verdict fits the numbers in the cell. If a load replaced
            // set A by set B meanwhile, the verdict on A is dropped and the paths are checked
            // against B.
            if (now && now->files == files) {
                if (changed)
                    mark_numbers_stale(self);
            } else {
                numbers_follow_disk(self, std::move(paths));
            }
        });
    }).detach();
}

}  // namespace quorbin::application::compile
