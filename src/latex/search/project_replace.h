#pragma once

#include "core/text_file.h"
#include "latex/search/matcher.h"
#include "support/result.h"

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace quorbin::core {
class Project;
}

// Rewriting the matches of a search in the project's files on disk.
namespace quorbin::latex::search {

/// What a pass over the files did, and what it left alone.
struct Rewritten {
    /// Changed on disk between the read and the write, or gone.
    std::vector<std::string> changed;
    /// Their encoding cannot hold the new text.
    std::vector<std::pair<std::string, core::text_file::Unrepresentable>> unrepresentable;
    size_t matches = 0;
    size_t files = 0;
};

struct RewriteRequest {
    std::string replacement;
    /// Left out: the open file, which its editor rewrites.
    std::optional<std::string> excluded;
    std::optional<std::string> main_document;
    /// What the main document declares; found on disk if not given.
    std::optional<core::text_file::Encoding> main_encoding;
};

/// Replaces every match in the searchable `files`, each written back in the encoding it was stored in. A
/// failed write ends the pass at once; the files written before it stay written.
Result<Rewritten> rewrite_files(const core::Project& project, const Matcher& matcher,
                                std::span<const std::string> files, const RewriteRequest& request);

}  // namespace quorbin::latex::search
