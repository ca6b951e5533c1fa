#pragma once

#include "latex/figures/figure_files.h"
#include "latex/labels/numbers.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorbin::latex {
struct Index;
}

namespace quorbin::application {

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
    /// Where the open file's figures are looked for: the folders of the subfiles around it, and the
    /// document's `\graphicspath`.
    std::shared_ptr<latex::figures::ImageFolders> image_folders =
        std::make_shared<latex::figures::ImageFolders>();
};

/// The project index of `cells`, or an empty one.
const latex::Index& index_or_empty(const LanguageCells& cells);

}  // namespace quorbin::application
