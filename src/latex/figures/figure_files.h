#pragma once

#include "os/path.h"

#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Where figure files are, what an `\includegraphics` name means, and how imported images are named. Paths are
// project paths unless said otherwise.

namespace quorbin::latex::figures {

/// The folder that new images go to: the one that most `\includegraphics` of `texts` use, the first met on a
/// tie, else "figures". `texts` are the project's LaTeX files, then the open text.
enum class ImageFolder { Default, Learned };
std::string image_folder(ImageFolder choice, std::span<const std::string_view> texts);

/// The folders in which figure files are looked for.
struct ImageFolders {
    /// Used as they are written.
    std::vector<std::string> given;
    /// The entries of the document's `\graphicspath`, relative to the document's folder.
    std::vector<std::string> graphics_path;

    /// In the order in which they are searched, from the document in `folder`.
    std::vector<std::string> folders(std::string_view folder) const;
};

/// The files that `written`, an `\includegraphics` name in a document in `folder`, may mean, in order: each
/// folder with every extension before the next folder.
std::vector<std::string> tries(std::string_view folder, const ImageFolders& image_folders,
                               std::string_view written,
                               std::span<const std::string_view> extra_extensions = {});

/// The first of `tries`, with the pictures that we can show as well, that is a regular file below `root`.
std::optional<Path> resolve(const Path& root, std::string_view folder, const ImageFolders& image_folders,
                            std::string_view written);

enum class FileKind { Graphic, Tex, Other };

/// What a dropped or pasted file is, by its name.
FileKind kind(std::string_view name);

/// `stem` as a part of file names and labels: letters, digits and "_", with runs of anything else as one "-".
std::string clean_stem(std::string_view stem);

/// The `number`th name for an imported copy of `name`, counting from 1: "Scan-1.jpeg", "Scan-1-2.jpeg", …
/// The caller takes the first that is free.
std::string imported_name(std::string_view name, size_t number);

/// A label for the image `file` that none of `taken` is, such as "fig:my-plot-2".
std::string free_label(std::string_view file, const std::set<std::string, std::less<>>& taken);

}  // namespace quorbin::latex::figures
