#pragma once

#include "latex/labels/numbers.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorbin::latex {
struct Index;
}

namespace quorbin::application::language {

/// What the workspace knows of its project, shared with the editor's language providers. The workspace
/// replaces the contents of these cells; the providers only read them. Main thread only.
struct LanguageCells {
    /// The last project index, if one was built. It never changes, and may go to other threads.
    std::shared_ptr<std::shared_ptr<const latex::Index>> index =
        std::make_shared<std::shared_ptr<const latex::Index>>();
    /// The project path of the open file.
    std::shared_ptr<std::string> open_path = std::make_shared<std::string>();
    /// The label numbers of the last compile, if any.
    std::shared_ptr<std::optional<latex::labels::Numbers>> numbers =
        std::make_shared<std::optional<latex::labels::Numbers>>();
    /// The folders that `\graphicspath` names, as project paths.
    std::shared_ptr<std::vector<std::string>> image_dirs = std::make_shared<std::vector<std::string>>();
};

/// The project index of `cells`, or an empty one.
const latex::Index& index_or_empty(const LanguageCells& cells);

}  // namespace quorbin::application::language
