#pragma once

#include "os/path.h"

#include <optional>
#include <string>
#include <vector>

namespace quorbin {

/// A picture as the program that copied it encoded it.
struct ClipboardImage {
    std::string mime_type;  ///< "image/png" whenever that is on offer.
    std::string bytes;

    bool operator==(const ClipboardImage&) const = default;
};

/// What was copied, in each form it is offered in. Copied files have `paths` and no `text`; copied text has
/// no `image`, although some programs offer a picture of it.
struct ClipboardItem {
    std::optional<std::string> text;  ///< Valid UTF-8, as is `html`.
    std::optional<std::string> html;
    std::optional<std::string> rtf;
    std::optional<ClipboardImage> image;
    std::vector<Path> paths;

    static ClipboardItem from_text(std::string text) { return {.text = std::move(text)}; }

    /// What a plain text field pastes: the text, or else the paths, one a line.
    std::optional<std::string> plain_text() const;

    bool operator==(const ClipboardItem&) const = default;
};

}  // namespace quorbin
