#include "latex/index/index.h"

#include "app/common/debounce.h"
#include "app/workspace/language/open_scan.h"
#include "app/workspace/language/workspace_language.h"
#include "app/workspace/workspace.h"
#include "core/files.h"
#include "core/project/project.h"
#include "tamsi/base/input/features/completion.h"
#include "tamsi/base/input/state.h"

namespace quorbin::application {

using namespace std::chrono_literals;

namespace {

/// Merges a burst of requests, such as the writes of a move, into one rebuild.
constexpr Duration reindex_delay = 300ms;

}  // namespace

void Workspace::reindex_soon() {
    if (files->empty())
        return;
    index_task = debounce::after(reindex_delay, *this, &Workspace::refresh_index);
}

void Workspace::refresh_index() {
    const auto& main = main_document.value();
    auto build =
        in_background([root = project->root(), files = files,
                       folder = std::string(main ? core::files::parent(*main) : "")](std::stop_token stop) {
            return std::make_shared<const latex::Index>(latex::build_index(root, *files, folder, stop));
        });
    auto installed = callback([generation = index_generation](Workspace& workspace) {
        // An index changed in place meanwhile may hold what the build read too early.
        if (workspace.index_generation != generation)
            workspace.reindex_soon();
        workspace.read_open_text();
        // The code checks find undefined references against it.
        language::sync_marks(workspace);
        // A citation or a label asked for before the project was read found nothing, or what was read before.
        workspace.source.update([](tamsi::base::input::InputBaseState& editor) {
            tamsi::base::input::ask_completions_again(editor);
        });
    });
    index_task = spawn([build = std::move(build), cell = cells.index, installed]() mutable -> Task<> {
        *cell = co_await std::move(build);
        installed();
    });
}

void Workspace::wrote(std::string_view path, const core::Disk::Bytes& bytes) {
    if (core::files::is_bib(path))
        return reindex_soon();
    if (!core::files::is_tex_source(path))
        return;
    std::shared_ptr<const latex::Index> base = *cells.index;
    // Two files' labels learned at once would each be put over the same index, one hiding the other.
    if (!base || relabel_task_.is_pending()) {
        relabel_task_ = {};
        // The scan kept for this write would stay until the next edit: the files are read again instead.
        open_scan->drop(path);
        return reindex_soon();
    }
    // A book's text takes longer to decode and scan than a frame may wait. The open file's was most likely
    // scanned already, for its outline and code checks after the pause that the autosave followed.
    auto relabel = in_background([base, path = std::string(path), bytes, scans = open_scan](std::stop_token) {
        std::shared_ptr<const latex::Index> relabelled;
        const auto decoded = core::text_file::decode(*bytes);
        if (!decoded)
            return relabelled;
        const auto scanned = scans->take(path, decoded->text);
        const auto kept = scanned ? scanned->sites() : nullptr;
        const latex::FileSites read = kept ? latex::FileSites{} : latex::extract_sites(decoded->text, path);
        const latex::FileSites& sites = kept ? kept->sites : read;
        // A write after typing in prose most often leaves every label where it stood: a book's index is
        // then not copied.
        if (base->defines(path, sites))
            return base;
        auto changed = std::make_shared<latex::Index>(*base);
        if (changed->redefine(path, latex::FileSites(sites)))
            relabelled = std::move(changed);
        return relabelled;
    });
    auto install =
        callback([base](Workspace& workspace, const std::shared_ptr<const latex::Index>& relabelled) {
            // Put over an index that has since been replaced, the labels would undo what replaced it: the
            // files are read again instead.
            if (!relabelled || *workspace.cells.index != base)
                return workspace.reindex_soon();
            if (relabelled == base)
                return;
            *workspace.cells.index = relabelled;
            ++workspace.index_generation;
            // References to labels that the saved text added or dropped are judged again.
            language::sync_marks(workspace);
        });
    relabel_task_ = spawn([relabel = std::move(relabel), install]() mutable -> Task<> {
        install(co_await std::move(relabel));
    });
}

}  // namespace quorbin::application
