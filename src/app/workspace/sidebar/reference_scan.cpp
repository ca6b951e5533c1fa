/*
 * Plans how references change after a move and writes the result. `planned` gathers the sources,
 * takes the folders TeX searches from the main document, and collects the edits file by file.
 * `Scan::run` uses it for the question, and `update_references` calls it again so that the edits
 * fit the files as they are then. The open document is planned on but not written:
 * `open_document_edits` gives its edits to the caller.
 */
#include "app/workspace/sidebar/reference_scan.h"

#include "core/files.h"
#include "support/numbers.h"
#include "support/strings.h"

#include <fmt/format.h>

namespace quorbin::application::sidebar {

namespace files = core::files;
namespace references = latex::references;

namespace {

/// `path` where the move has put it, if it moved.
std::string after_move(const std::string& path, const Scan& scan) {
    return files::renamed(path, scan.old_path, scan.new_path).value_or(path);
}

struct Source {
    std::string path;
    SharedString text;
    std::optional<core::text_file::Encoding> encoding;
};

std::vector<Source> read_sources(const Scan& scan, const core::Project& project) {
    std::vector<Source> sources;
    for (const auto& listed : scan.tex_files) {
        // A file that the move took along is read where it is now, so that its own references are mended.
        auto path = after_move(listed, scan);
        // The editor's text goes before the disk's, as it may hold unsaved edits.
        if (scan.open && scan.open->path == path) {
            sources.push_back({std::move(path), scan.open->text, std::nullopt});
            continue;
        }
        // A path that doesn't resolve is passed over like an unreadable file, and neither reaches
        // `errors`.
        const auto resolved = project.resolve(path);
        if (!resolved)
            continue;
        if (auto read = core::text_file::read(*resolved))
            sources.push_back({std::move(path), std::move(read->text), read->encoding});
    }
    return sources;
}

UpdateOutcome planned(const Scan& scan, const core::Project& project) {
    const auto sources = read_sources(scan, project);
    std::optional<std::string_view> main_text;
    // This needs a pass of its own, because the main document's graphics folders must be known
    // before any file is planned. `source.path` is the path after the move, so the match relies on
    // the main document not having moved, which `offer_reference_update` checks first.
    for (const auto& source : sources)
        if (scan.main && source.path == *scan.main)
            main_text = source.text.view();
    UpdateOutcome outcome{{}, scan.folders(main_text), {}};
    const auto moved = scan.move();
    for (const auto& source : sources) {
        auto edits = references::plan(source.text.view(), outcome.folders, moved);
        if (!edits.empty())
            outcome.found.push_back({source.path, source.text, std::move(edits), source.encoding});
    }
    return outcome;
}

}  // namespace

references::Move Scan::move() const {
    references::Move move{old_path, new_path, {}};
    // A reference can only have meant a file that was there before the move. The list may already be the
    // one after it; those files were at their old paths before.
    for (const auto& path : files ? *files : std::vector<std::string>()) {
        // Both forms go in: if "ch" became "chapters", a listed "chapters/a.tex" adds "ch/a.tex"
        // too. Without a list the set stays empty.
        move.files.insert(path);
        if (auto before = files::renamed(path, new_path, old_path))
            move.files.insert(std::move(*before));
    }
    return move;
}

references::Folders Scan::folders(std::optional<std::string_view> main_text) const {
    references::Folders folders;
    if (main)
        folders.main = files::parent(*main);
    if (main_text)
        folders.images = references::graphics_folders(*main_text);
    return folders;
}

std::vector<Found> Scan::run(const core::Project& project) const {
    return planned(*this, project).found;
}

size_t edit_count(const std::vector<Found>& found) {
    size_t count = 0;
    for (const auto& file : found)
        count += file.edits.size();
    return count;
}

std::string update_title(const std::vector<Found>& found) {
    const size_t edits = edit_count(found);
    return fmt::format("Update {} in {}?", counted(edits, "reference"), counted(found.size(), "file"));
}

std::vector<std::string> update_lines(const std::vector<Found>& found) {
    std::vector<std::string> lines;
    for (const auto& file : found)
        for (const auto& edit : file.edits)
            lines.push_back(
                fmt::format("{}:{}  {} \u2192 {}", file.path, edit.line, edit.old_text, edit.new_text));
    return lines;
}

UpdateOutcome update_references(const Scan& scan, const core::Project& project) {
    auto outcome = planned(scan, project);
    for (const auto& file : outcome.found) {
        // No encoding marks the open document, which the editor changes.
        if (!file.encoding)
            continue;
        // The offsets fit only the text they were planned on, so that text is used rather than a
        // fresh read.
        const auto text = references::apply(file.text.view(), file.edits);
        auto written = [&]() -> Result<> {
            auto bytes = core::text_file::encode(text, *file.encoding);
            if (!bytes)
                return fail(Error(bytes.error()));
            return project.write(file.path, *bytes);
        }();
        // A failure to encode or to write is noted and the loop goes on, so other files may still
        // be rewritten.
        if (!written)
            outcome.errors.push_back(fmt::format("{}: {}", file.path, written.error().chain()));
    }
    return outcome;
}

std::vector<references::Edit> open_document_edits(const Scan& scan, const UpdateOutcome& outcome,
                                                  std::string_view path, std::string_view text) {
    if (!scan.open || scan.open->path != path)
        return {};
    const auto planned_on = std::ranges::find(outcome.found, path, &Found::path);
    // A missing entry also leads to planning anew: the document may have had no edits then, or not
    // been among the sources.
    if (planned_on != outcome.found.end() && planned_on->text.view() == text)
        return planned_on->edits;
    // The text changed while the update ran, so the offsets planned on it no longer fit.
    auto folders = outcome.folders;
    // The open document is the main one here, so its current text decides the graphics folders.
    if (scan.main == path)
        folders.images = references::graphics_folders(text);
    return references::plan(text, folders, scan.move());
}

std::string update_message(const UpdateOutcome& outcome, size_t open_edits) {
    if (!outcome.errors.empty())
        return fmt::format("Couldn't update {}", join(outcome.errors, "; "));
    size_t edits = open_edits;
    // The open document's edits are already in `open_edits`, so its entry is skipped: 2 there and
    // 3 on disk make 5.
    for (const auto& file : outcome.found)
        if (file.encoding)
            edits += file.edits.size();
    return fmt::format("Updated {}.", counted(edits, "reference"));
}

}  // namespace quorbin::application::sidebar
