#pragma once

#include "core/disk.h"
#include "core/text_file.h"
#include "support/shared_string.h"

#include <optional>
#include <variant>

namespace quorbin::application {

/// The last save of the open file failed.
struct SaveFailed {
    /// The error with its causes, on one line.
    SharedString message;
    /// Whether the autosave has announced this streak of failures already.
    bool alerted = false;
};

/// A file shown in the source editor. The editor's text is the only copy of what the user typed; this is what
/// is known of the file on disk.
struct TextDocument {
    core::Disk disk;
    /// The character that the file's encoding refused at the last save.
    std::optional<core::text_file::Unrepresentable> refused;
    std::optional<SaveFailed> save_failed;
    /// A project path, as the user sees it.
    SharedString path;
    /// Whether it is LaTeX code, and so may be shown in the visual editor.
    bool latex = false;
    /// The editor holds edits that are not on disk.
    bool dirty = false;
    core::text_file::Encoding encoding = core::text_file::Encoding::Utf8;
};

/// A picture, shown in place of the editor. Its bytes are never read as text.
struct ImageDocument {
    SharedString path;
};

/// What the workspace shows: nothing, a text file or a picture.
using Document = std::variant<std::monostate, TextDocument, ImageDocument>;

inline TextDocument* text_document(Document& document) {
    return std::get_if<TextDocument>(&document);
}
inline const TextDocument* text_document(const Document& document) {
    return std::get_if<TextDocument>(&document);
}

/// The project path of what is shown; none when nothing is.
inline std::optional<SharedString> path_of(const Document& document) {
    if (const auto* text = std::get_if<TextDocument>(&document))
        return text->path;
    if (const auto* image = std::get_if<ImageDocument>(&document))
        return image->path;
    return std::nullopt;
}

}  // namespace quorbin::application
