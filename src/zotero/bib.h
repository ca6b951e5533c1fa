#pragma once

#include "os/path.h"
#include "support/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorbin::core {
class Project;
}
namespace quorbin::latex {
struct Index;
}

/// Adding the entries of cited Zotero items to the document's bibliography.
namespace quorbin::zotero::bib {

/// The project path of the .bib file that new entries go to: the first of the main document's
/// `\bibliography` and `\addbibresource` files that exists, else the first of them, else the project's
/// first .bib file, else references.bib beside the main document. `main_text` is empty without one.
std::string bib_target(std::string_view main_text, const latex::Index& index);

/// Whether the main document lists its references itself, in `thebibliography`, and names no bibliography
/// file: the entries of a .bib file then reach none of its citations.
bool lists_own_references(std::string_view main_text);

/// `text` with `entry` after one empty line, in the text's own line ends; none if it holds `key` already.
std::optional<std::string> appended(std::string_view text, std::string_view key, std::string_view entry);

/// Appends `entry` to the file unless it holds `key`, in the file's encoding, creating the file and its
/// folders if need be. True if the key was there already. Appends of the whole process take turns.
Result<bool> add_to_bib(const Path& file, std::string_view key, std::string_view entry);

struct Added {
    /// The project path of the bibliography.
    std::string target;
    /// Whether the key was there already; or why nothing could be added.
    Result<bool> present;
    /// Whether the main document lists its references itself, so that nothing reads the bibliography.
    bool unread = false;
};

/// Adds `entry` to the main document's bibliography through the project, which keeps it out of .git and of
/// what lies beyond the root, and writes what a link inside the project leads to rather than the link.
/// `main` is the main document's project path, if there is one; a document that cannot be read counts as
/// empty.
Added add_to_project(const core::Project& project, std::optional<std::string_view> main,
                     const latex::Index& index, std::string_view key, std::string_view entry);

}  // namespace quorbin::zotero::bib
