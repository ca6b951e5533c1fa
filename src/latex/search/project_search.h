#pragma once

#include "core/text_file.h"
#include "latex/search/matcher.h"

#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace quorbin::core {
class Project;
}

// Searching every file of a project, with the open file as the editor has it.
namespace quorbin::latex::search {

/// One search shows at most this many hits.
inline constexpr size_t hit_budget = 2000;

/// The paths of `files` that take part, in their order.
std::vector<std::string> searchable_files(std::span<const std::string> files);

/// A project file's text as stored, or none for one that cannot be had or is not text.
std::optional<core::text_file::Decoded> read(const core::Project& project, std::string_view path,
                                             std::optional<core::text_file::Encoding> fallback);

/// A file's text as the editor holds it.
struct OpenText {
    std::string path;
    std::string text;
};

struct Found {
    /// In byte-wise order of their paths.
    std::vector<FileHits> files;
    size_t hits = 0;
    /// The budget ran out: there may be more.
    bool truncated = false;
};

/// The hits in the searchable files of `files`, up to `budget` in all. Stops between two files once `stop`
/// is requested, with what it found so far.
Found search_project(const core::Project& project, std::span<const std::string> files, const Matcher& matcher,
                     const std::optional<OpenText>& open, std::stop_token stop, size_t budget = hit_budget);

}  // namespace quorbin::latex::search
