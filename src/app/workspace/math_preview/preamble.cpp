#include "math/preamble.h"

#include "app/languages/languages.h"
#include "app/visual/assets.h"
#include "app/visual/editor/editor.h"
#include "app/workspace/disk_sync/document.h"
#include "app/workspace/language/spelling.h"
#include "app/workspace/math_preview/math_preview.h"
#include "app/workspace/math_preview/math_state.h"
#include "app/workspace/math_preview/shared.h"
#include "app/workspace/workspace.h"
#include "core/project/project.h"
#include "core/text_file.h"
#include "latex/projection/declared.h"
#include "latex/scanner/environments.h"
#include "os/files.h"
#include "os/worker_pool.h"
#include "platform/entity/effects.h"
#include "support/rope.h"
#include "tamsi/base/input/state.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The main document's preamble, gathered with the project files that it reads, which formula pictures and
// the visual editor are typeset with.
namespace quorbin::application::math_preview {

namespace {

/// The main document is read only this far; a larger file is no LaTeX source.
constexpr size_t main_read_limit = 16 << 20;

/// The first length of the open text in which its `\begin{document}` is looked for; four times as much each
/// time after that.
constexpr size_t head_probe = 64 << 10;

}  // namespace

namespace {

/// The head, and how far into the text finding it looked.
HeadRead read_head(const Rope& text, std::uint64_t generation) {
    std::string scratch;
    for (size_t length = std::min(text.size(), head_probe);; length = std::min(text.size(), length * 4)) {
        const std::string_view prefix = text.view({0, length}, scratch);
        const auto begin = latex::begin_document(prefix);
        if ((begin && begin->end < length) || length == text.size())
            return {.generation = generation,
                    .reach = begin ? begin->end : text.size(),
                    .head = std::string(begin ? prefix.substr(0, begin->start) : prefix)};
    }
}

}  // namespace

std::string head_of(const Rope& text) {
    return read_head(text, 0).head;
}

const std::string& open_head(Workspace& workspace) {
    auto& last = state(workspace).head_read;
    const auto& source = *workspace.source;
    const std::uint64_t generation = source.text_generation();
    if (last) {
        const auto edited = source.buffer().changed_since(last->generation);
        const bool unchanged = edited && edited->range.empty() && edited->new_length == 0;
        if (edited && (unchanged || edited->range.start > last->reach)) {
            last->generation = generation;
            return last->head;
        }
    }
    last = read_head(source.text(), generation);
    return last->head;
}

MainPreamble MainPreamble::from_source(std::string_view text) {
    const auto begin = latex::begin_document(text);
    return {math::preamble(text), std::string(begin ? text.substr(0, begin->start) : text)};
}

namespace {

std::string open_text(const Workspace& workspace) {
    return main_is_open(workspace) ? head_of(workspace.source->text()) : std::string();
}

/// Reads files for the preamble, which then is gathered again.
void read_preamble_files(Workspace& workspace, std::vector<std::string> paths) {
    auto& preview = state(workspace);
    auto reading = in_blocking_pool([project = *workspace.project, paths = std::move(paths)]() mutable {
        std::vector<std::pair<std::string, std::shared_ptr<const latex::PreambleFile>>> read;
        for (std::string& path : paths) {
            // A file that cannot be read is no part of what TeX reads either.
            std::shared_ptr<const latex::PreambleFile> file;
            if (const auto resolved = project.resolve(path)) {
                const auto bytes = os::read_file(*resolved, main_read_limit);
                if (const auto decoded = bytes ? core::text_file::decode(*bytes) : std::nullopt)
                    file = latex::PreambleFile::of(decoded->text);
            }
            read.emplace_back(std::move(path), std::move(file));
        }
        return read;
    });
    preview.preamble_task = spawn([reading = std::move(reading), self = weak_from(&workspace),
                                   epoch = preview.files.epoch]() mutable -> Task<> {
        auto read = co_await std::move(reading);
        self.update([&](Workspace& workspace) {
            auto& files = state(workspace).files;
            // Otherwise a file changed while it was read, and is read again.
            if (files.epoch == epoch) {
                for (auto& [path, file] : read)
                    files.read.insert_or_assign(std::move(path), std::move(file));
                ++files.epoch;
            }
            if (refresh_preamble(workspace, open_text(workspace)))
                refresh_math(workspace);
        });
    });
}

/// Makes the preamble of the main document's `head` and the files that it reads; reads first those of them
/// that are not known yet. Gathers only when one of those or the head changed.
bool gather(Workspace& workspace, std::string head) {
    auto& preview = state(workspace);
    auto& files = preview.files;
    const std::string main(workspace.main_document.value()->view());
    if (!files.head || files.head->text != head)
        files.head = latex::PreambleFile::of(std::move(head));
    const disk_sync::Document* open = workspace.text_document();
    const std::string open_path = open && open->path != main ? std::string(open->path.view()) : std::string();
    const auto version = workspace.source->text_generation();

    if (const auto& last = files.last;
        last && last->main == main && last->head == files.head && last->epoch == files.epoch &&
        (last->open_path.empty() ? open_path.empty() || !files.looked_at(open_path)
                                 : last->open_path == open_path && last->open_version == version)) {
        preview.preamble_task = {};
        return apply_preamble(workspace, last->preamble);
    }

    bool read_open = false;
    const latex::PreambleReader reader =
        [&](std::string_view path) -> std::optional<std::shared_ptr<const latex::PreambleFile>> {
        if (!open_path.empty() && path == open_path) {
            read_open = true;
            if (!files.open || files.open_path != open_path || files.open_version != version) {
                files.open = latex::PreambleFile::of(workspace.source->text().to_string());
                files.open_path = open_path;
                files.open_version = version;
            }
            return files.open;
        }
        const auto known = files.read.find(path);
        if (known == files.read.end())
            return std::nullopt;
        return known->second;
    };
    auto gathered = latex::gather_preamble(main, *files.head, reader);
    if (!gathered.unknown.empty()) {
        read_preamble_files(workspace, std::move(gathered.unknown));
        return false;
    }
    MainPreamble made{math::preamble(gathered.text), gathered.text,
                      main_is_open(workspace) ? std::optional(files.head->text) : std::nullopt};
    files.last = PreambleFiles::Last{.main = main,
                                     .head = files.head,
                                     .epoch = files.epoch,
                                     .open_path = read_open ? open_path : std::string(),
                                     .open_version = read_open ? version : 0,
                                     .gathered = std::move(gathered),
                                     .preamble = std::move(made)};
    preview.preamble_task = {};
    return apply_preamble(workspace, files.last->preamble);
}

}  // namespace

bool PreambleFiles::looked_at(std::string_view path) const {
    return last && std::ranges::binary_search(last->gathered.files, path, std::less<>());
}

bool PreambleFiles::forget(std::span<const std::string_view> paths) {
    bool looked = false;
    for (const std::string_view path : paths) {
        if (const auto known = read.find(path); known != read.end()) {
            read.erase(known);
            ++epoch;
        }
        looked = looked_at(path) || looked;
    }
    return looked;
}

namespace {

bool refresh(Workspace& workspace, std::string_view text) {
    auto& preview = state(workspace);
    if (!workspace.text_document())
        return false;
    const auto& main = workspace.main_document.value();
    if (!main) {
        preview.preamble_task = {};
        return apply_preamble(workspace, {});
    }
    if (main_is_open(workspace)) {
        const auto begin = latex::begin_document(text);
        return gather(workspace, std::string(begin ? text.substr(0, begin->start) : text));
    }
    if (*preview.main_preamble)
        return gather(workspace, (*preview.main_preamble)->head);

    auto file = workspace.project->resolve(*main);
    auto reading = in_blocking_pool([file = std::move(file)] {
        if (!file)
            return MainPreamble{};
        const auto bytes = os::read_file(*file, main_read_limit);
        const auto decoded = bytes ? core::text_file::decode(*bytes) : std::nullopt;
        return decoded ? MainPreamble::from_source(decoded->text) : MainPreamble{};
    });
    preview.preamble_task = spawn([reading = std::move(reading), self = weak_from(&workspace),
                                   stamp = preview.main_preamble.stamp()]() mutable -> Task<> {
        MainPreamble read = co_await std::move(reading);
        self.update([&](Workspace& workspace) {
            auto& preview = state(workspace);
            // Otherwise the main document was written, changed or replaced while it was read.
            if (preview.main_preamble.stamp() == stamp)
                preview.main_preamble.set(read);
            if (refresh_preamble(workspace, open_text(workspace)))
                refresh_math(workspace);
        });
    });
    return false;
}

}  // namespace

bool refresh_preamble(Workspace& workspace, std::string_view text) {
    const bool changed = refresh(workspace, text);
    // Formulas wait for the preamble while its files are read: typeset with the bare one, they would be
    // typeset again as soon as it came, and drawn meanwhile without the document's macros. Each read ends
    // in a refresh, so they wait no longer than the reading.
    const bool gathering = workspace.text_document() && state(workspace).preamble_task.is_pending();
    state(workspace).assets.update([&](visual::Assets& assets) { assets.hold_runs(gathering); });
    workspace.visual_editor.update([&](visual::editor::VisualEditor& editor) {
        editor.assets.update([&](visual::Assets& assets) { assets.hold_runs(gathering); });
    });
    return changed;
}

void preamble_files_changed(Workspace& workspace, std::span<const std::string_view> paths) {
    if (workspace.math && workspace.math->files.forget(paths) && workspace.latex_open())
        refresh_preamble(workspace, open_text(workspace));
}

bool apply_preamble(Workspace& workspace, const MainPreamble& main) {
    auto& preview = state(workspace);
    const bool lines_differ = main.lines != preview.preamble.text();
    const bool heads_differ =
        main.head != preview.preamble_head || main.from_head != preview.preamble_from_head;
    if (!lines_differ && !heads_differ)
        return false;
    if (lines_differ) {
        preview.preamble = math::Preamble(main.lines);
        preview.assets.update([&](visual::Assets& assets) { assets.set_preamble(preview.preamble); });
    }
    if (lines_differ || heads_differ) {
        workspace.visual_editor.update([&](visual::editor::VisualEditor& editor) {
            editor.set_preamble(preview.preamble, main.head, main.from_head);
        });
    }
    // The `\graphicspath` of the head is followed by the workspace's image folders themselves.
    if (heads_differ) {
        preview.preamble_head = main.head;
        preview.preamble_from_head = main.from_head;
        // A formula left open before one of the theorems that it declares ends there, for the formulas, the
        // spelling and the source editor's colours alike.
        auto theorems = latex::projection::Declared::read(main.head, {}).theorem_names;
        if (theorems != preview.theorems) {
            preview.theorems = std::move(theorems);
            workspace.source.update([&](tamsi::base::input::InputBaseState& source) {
                source.set_highlighter_reading(latex_reading(preview.theorems));
            });
        }
        if (workspace.misspellings)
            workspace.misspellings->set_theorems(preview.theorems);
    }
    return true;
}

void reset_main_preamble(Workspace& workspace) {
    if (workspace.math)
        state(workspace).main_preamble.set(std::nullopt);
}

}  // namespace quorbin::application::math_preview
