#pragma once

#include "latex/document/link.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How the names in links become project paths.

namespace quorbin::latex::includes {

/// The project paths that TeX tries for `name` from `base`, in order.
std::vector<std::string> tex_paths(std::string_view base, std::string_view name);

struct Reach;

/// Where a file sits among the includes of a document.
struct Place {
    /// The folder from which its `\input`s resolve: the main document's, or that of the enclosing import.
    std::string folder;
    /// The folders of the enclosing subfiles and imports, innermost first.
    std::vector<std::string> chapters;

    /// Where `link` leads from here, `root` being the main document's folder. Nothing for a link that is no
    /// input, subfile or import, or that leaves the project.
    std::optional<Reach> reach(const Link& link, std::string_view root) const;
};

/// A link followed up to the choice among `tex_paths(base, name)`.
struct Reach {
    std::string base;
    /// Borrowed from the link.
    std::string_view name;
    Place place;
    bool subfile = false;

    /// The place of the file that was found at `path`.
    Place place_of(std::string_view path) const;
};

}  // namespace quorbin::latex::includes
