/*
 * Picks the searchable files of a project, reads them, and gathers their hits until a shared
 * budget is spent. The open file is searched in the editor's text instead of the stored one, but
 * only if its path is among the given files. Files that cannot be read are skipped silently.
 */
#include "latex/search/project_search.h"

#include "core/project/project.h"

#include <algorithm>
#include <filesystem>

namespace quorbin::latex::search {

namespace {

/// Larger files are never searched, whatever the reader would take.
constexpr std::uintmax_t largest_file = 4 << 20;

}  // namespace

std::vector<std::string> searchable_files(std::span<const std::string> files) {
    std::vector<std::string> taken;
    for (const std::string& path : files) {
        if (is_searchable(path))
            taken.push_back(path);
    }
    return taken;
}

std::optional<core::text_file::Decoded> read(const core::Project& project, std::string_view path,
                                             std::optional<core::text_file::Encoding> fallback) {
    const Result<Path> file = project.resolve(path);
    if (!file)
        return std::nullopt;
    std::error_code error;
    // The size is asked before reading, so an oversized file is not loaded; one of exactly 4 MiB
    // is still taken.
    const std::uintmax_t size = std::filesystem::file_size(*file, error);
    if (error || size > largest_file)
        return std::nullopt;
    Result<core::text_file::Decoded> decoded = core::text_file::read(*file, fallback);
    if (!decoded)
        return std::nullopt;
    return std::move(*decoded);
}

Found search_project(const core::Project& project, std::span<const std::string> files, const Matcher& matcher,
                     const std::optional<OpenText>& open, std::stop_token stop, size_t budget) {
    std::vector<std::string> paths = searchable_files(files);
    std::ranges::sort(paths);
    Found found;
    for (std::string& path : paths) {
        if (found.hits == budget || stop.stop_requested())
            break;
        std::optional<std::string> stored;
        if (!open || open->path != path) {
            auto decoded = read(project, path, std::nullopt);
            if (!decoded)
                continue;
            stored = std::move(decoded->text);
        }
        // Each file gets only what remains: with 1990 of 2000 hits found, at most 10. The total
        // therefore never passes the budget, and comparing for equality is enough.
        std::vector<Hit> hits = search_text(stored ? *stored : open->text, matcher, budget - found.hits);
        if (hits.empty())
            continue;
        found.hits += hits.size();
        found.files.push_back({std::move(path), std::move(hits)});
    }
    // Also true when the last hit happened to use up the budget exactly; a requested stop alone
    // does not set it.
    found.truncated = found.hits == budget;
    return found;
}

}  // namespace quorbin::latex::search
