#pragma once

#include "syntax/node.h"

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorbin::latex::includes {

/// A command that pulls in other files. Paths are as written.
struct Link {
    /// `\input` and `\include`.
    struct Input {
        std::string path;
    };
    struct Subfile {
        std::string path;
    };
    /// `\import` and its kin.
    struct Import {
        std::string directory;
        std::string file;
        /// From the including file's folder, not the main document's.
        bool relative = false;
    };
    /// Bibliographies and verbatim inputs: files that include nothing themselves.
    struct Resource {
        std::vector<std::string> paths;
        /// For the paths that have none; may be empty.
        std::string_view extension;
    };
    /// Packages and classes.
    struct Package {
        std::vector<std::string> names;
        std::string_view extension;
    };
    /// Only TeX can tell which file is meant.
    struct Unresolved {};

    std::variant<Input, Subfile, Import, Resource, Package, Unresolved> target;

    /// The link that `node`, parsed from `text`, is.
    static std::optional<Link> of(syntax::Node node, std::string_view text);
};

/// Whether a path holds a macro or a macro's parameter.
bool is_computed(std::string_view path);

/// The links at and below `root` in document order, except those in comments, code and definitions.
std::vector<Link> find_links(syntax::Node root, std::string_view text);

/// The links of a file's text, which may be broken. Nothing only if `stop` is requested.
std::optional<std::vector<Link>> links_of(std::string_view text, std::stop_token stop = {});

}  // namespace quorbin::latex::includes
