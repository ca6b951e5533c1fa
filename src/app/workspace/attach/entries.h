#pragma once

#include "app/workspace/attach/layout.h"
#include "platform/input/clipboard.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

// What the user handed over by dropping or pasting, before anything is copied.

namespace quorbin::application::attach {

/// Shown when nothing that was dropped can go into a document.
std::string_view drop_refusal();

/// The sources of dropped files; none if none of them is an image or a LaTeX file.
std::optional<std::vector<Source>> dropped_sources(std::span<const Path> paths);

/// The sources of a paste that is ours to handle: image files only, or else a picture with no text beside it.
/// None leaves the paste to the editor.
std::optional<std::vector<Source>> pasted_sources(const ClipboardItem& item);

/// Whether a source is an image, which needs a float.
bool is_image(const Source& source);

/// `\input{chapters/intro}` for the LaTeX file `path`.
std::string input_line(std::string_view path);

}  // namespace quorbin::application::attach
