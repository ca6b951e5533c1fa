#pragma once

#include "app/workspace/disk_sync/document.h"
#include "support/shared_string.h"

#include <optional>
#include <variant>

namespace quorbin::application {

/// A picture, shown in place of the editor. Its bytes are never read as text.
struct ImageDocument {
    SharedString path;
};

/// What the workspace shows: nothing, a text file or a picture.
using OpenDocument = std::variant<std::monostate, disk_sync::Document, ImageDocument>;

inline disk_sync::Document* text_document(OpenDocument& document) {
    return std::get_if<disk_sync::Document>(&document);
}
inline const disk_sync::Document* text_document(const OpenDocument& document) {
    return std::get_if<disk_sync::Document>(&document);
}

/// The project path of what is shown; none when nothing is.
inline std::optional<SharedString> path_of(const OpenDocument& document) {
    if (const auto* text = std::get_if<disk_sync::Document>(&document))
        return text->path;
    if (const auto* image = std::get_if<ImageDocument>(&document))
        return image->path;
    return std::nullopt;
}

}  // namespace quorbin::application
