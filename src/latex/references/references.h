#pragma once

#include "support/range.h"

#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// Keeping `\input`, `\includegraphics` and their like pointing at a file that was moved or renamed. All
/// paths are project paths, and nothing here looks at the disk.
namespace quorbin::latex::references {

/// Where TeX looks for the files that a document names.
struct Folders {
    std::string main;                 ///< The main document's folder.
    std::vector<std::string> images;  ///< What `graphics_folders` says of the main document.
};

/// A file or a folder that has a new path.
struct Move {
    std::string from;
    std::string to;
    /// The project's files before the move. A reference can only have meant one of these.
    std::set<std::string, std::less<>> files;
};

enum class FileKind { Source, Image, Bibliography };

struct Edit {
    std::string old_text;
    std::string new_text;
    size_t line = 1;  ///< Counting from 1.
    Range range;      ///< Of `old_text`.

    bool operator==(const Edit&) const = default;
};

/// The edits that make the references in `text` follow `move`: ascending, and not overlapping.
std::vector<Edit> plan(std::string_view text, const Folders& folders, const Move& move);

/// What one reference must read after `move`, with its "./" and its lack of an extension kept where possible.
/// None if it needs no change, is absolute, or is made by macros.
std::optional<std::string> retarget(std::string_view written, FileKind kind, const Folders& folders,
                                    const Move& move);

/// `text` after the edits that were planned for that very text. Call it qualified: `std::apply` competes.
std::string apply(std::string_view text, std::span<const Edit> edits);

/// The folders of the first `\graphicspath`, as they are written.
std::vector<std::string> graphics_folders(std::string_view text);
/// `graphics_folders` of the text before `\begin{document}`; none when the text has no such line, since then
/// it has no preamble.
std::vector<std::string> preamble_graphics_folders(std::string_view text);

}  // namespace quorbin::latex::references
