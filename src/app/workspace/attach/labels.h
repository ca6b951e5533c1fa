#pragma once

#include "core/project/project.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quorbin::latex {
struct Index;
}

namespace quorbin::application::attach {

using LabelSet = std::set<std::string, std::less<>>;

/// The labels that a project defines, with the open file read from its editor rather than from disk.
struct DocumentLabels {
    /// The open file, as the index names it.
    std::string file;
    std::shared_ptr<const latex::Index> index;

    /// With `text` in place of what the index read of `file`.
    LabelSet taken(std::string_view text) const;
};

/// Reads the files that a preamble names, as the main document in `main_folder` writes them. With an index,
/// only files that it knows are read; without one, any file of the project.
class PreambleFiles {
public:
    PreambleFiles(core::Project project, std::string main_folder, std::shared_ptr<const latex::Index> index)
        : project_(std::move(project)), main_folder_(std::move(main_folder)), index_(std::move(index)) {}

    std::optional<std::string> operator()(std::string_view name) const;

private:
    core::Project project_;
    std::string main_folder_;
    std::shared_ptr<const latex::Index> index_;
};

}  // namespace quorbin::application::attach
