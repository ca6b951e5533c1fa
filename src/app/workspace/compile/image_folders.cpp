/*
 * Keeps the figure folders of the open file in step between the visual editor and the workspace's
 * cell. refresh_image_folders has a worker find the enclosing chapters and read the preambles,
 * while open_preamble_read takes over a new reading of the open text alone. Both publish through
 * set_image_folders, which joins the chapters to what graphics_folders picks from FigureFolders,
 * so FigureFolders must be up to date before that call.
 */
#include "app/workspace/compile/image_folders.h"

#include "app/visual/editor/editor.h"
#include "app/workspace/compile/compile_state.h"
#include "app/workspace/compile/pipeline.h"
#include "app/workspace/workspace.h"
#include "core/text_file.h"
#include "latex/figures/figure_files.h"
#include "latex/references/references.h"
#include "support/rope.h"
#include "tamsi/base/input/state.h"

namespace quorbin::application::compile {

namespace {

struct Found {
    std::vector<std::string> chapters;
    std::vector<std::string> main;
    std::vector<std::string> open;
};

FigureFolders& folders_of(Workspace& workspace) {
    return workspace.compile->figures;
}

}  // namespace

std::vector<std::string> graphics_folders(const Workspace& workspace) {
    const FigureFolders& folders = workspace.compile->figures;
    // One list wins whole: with main {a/} and open {b/} the answer is {a/}, not both.
    return folders.main.empty() ? folders.open : folders.main;
}

void set_image_folders(Workspace& workspace, std::vector<std::string> chapters) {
    // The editor comes first because the chapters are moved into the cell right after.
    workspace.visual_editor.update(
        [&](visual::editor::VisualEditor& editor) { editor.set_image_chapters(chapters); });
    *workspace.cells.image_folders = latex::figures::ImageFolders{
        .given = std::move(chapters),
        .graphics_path = graphics_folders(workspace),
    };
}

void refresh_image_folders(Workspace& workspace) {
    const disk_sync::Document* open = workspace.text_document();
    if (!open)
        return;
    FigureFolders& folders = folders_of(workspace);
    const auto& main = workspace.main_document.value();
    if (!main) {
        // Dropping the task keeps a search begun for an earlier main document from setting its
        // folders later. The open text's folders stay and still give the graphics path.
        folders.refresh = {};
        folders.main.clear();
        return set_image_folders(workspace, {});
    }
    const bool main_open = *main == open->path;
    auto finding = in_background([reader = document_reader(workspace), path = open->path, main = *main,
                                  main_open, text = workspace.source->text()](std::stop_token stop) {
        Found found;
        found.chapters = reader.image_chapters(path, stop);
        found.open = latex::references::preamble_graphics_folders(text.to_string());
        if (main_open)
            return found;
        // If the main document cannot be read or decoded, its list stays empty and
        // graphics_folders falls back to the open text's.
        if (auto bytes = reader.read(main)) {
            if (auto decoded = core::text_file::decode(*bytes, std::nullopt))
                found.main = latex::references::preamble_graphics_folders(decoded->text);
        }
        return found;
    });
    folders.refresh =
        spawn([finding = std::move(finding), workspace = weak_from(&workspace), path = open->path,
               version = workspace.source->text_generation()]() mutable -> Task<> {
            Found found = co_await std::move(finding);
            workspace.update([&](Workspace& self) {
                const disk_sync::Document* now = self.text_document();
                // Another file may have been opened while the worker read, and these chapters do
                // not apply to it.
                if (!now || now->path != path)
                    return;
                FigureFolders& folders = folders_of(self);
                folders.main = std::move(found.main);
                // A reading of a later text has told the open text's folders already.
                if (self.source->text_generation() == version)
                    folders.open = std::move(found.open);
                // This comes last because it reads both lists through graphics_folders.
                set_image_folders(self, std::move(found.chapters));
            });
        });
}

void open_preamble_read(Workspace& workspace, std::vector<std::string> folders) {
    FigureFolders& figures = folders_of(workspace);
    if (folders == figures.open)
        return;
    figures.open = std::move(folders);
    // Only the graphics path changed, so the chapters found last are given again. The parameter is
    // taken by value, which copies them before the cell is overwritten.
    set_image_folders(workspace, workspace.cells.image_folders->given);
}

}  // namespace quorbin::application::compile
