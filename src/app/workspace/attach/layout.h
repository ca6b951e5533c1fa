#pragma once

#include "core/project/project.h"
#include "latex/figures/figure_files.h"
#include "os/path.h"
#include "support/result.h"

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

/// Bringing images and LaTeX files into a document: where they go, under which name, and how the text names
/// them.
namespace quorbin::application::attach {

using Kind = latex::figures::FileKind;

/// The bytes of an image from the clipboard, in whatever format it came.
struct Pasted {
    std::string bytes;
};

/// A file, inside or outside the project, or a pasted image.
using Source = std::variant<Path, Pasted>;

/// One attachment ready to go into the text.
struct Insertion {
    Kind kind = Kind::Graphic;
    /// As `\includegraphics` or `\input` write it: relative to the main document's folder.
    std::string path;

    bool operator==(const Insertion&) const = default;
};

/// What placing attachments needs of a workspace, taken when the user dropped or pasted them, so that the
/// work can run off the main thread.
struct Layout {
    /// The open file, as edited.
    std::string text;
    core::Project project;
    /// The main document's folder, where the TeX programs run.
    std::string main_folder;
    std::vector<std::string> tex_files;
    /// Whether the main document's folder holds a folder "figures".
    bool has_figures_folder = false;

    /// The project folder for imported images. It reads the project's LaTeX files.
    std::string choose_image_folder() const;
    /// Writes `bytes` into `folder` under the first free name of the series that `name` begins, or finds an
    /// identical file of such a name there. Nothing is ever overwritten. Gives the project path.
    Result<std::string> place(std::string_view folder, std::string_view name, std::string_view bytes) const;
    /// Copies into the project what is not in it yet, and gives what to insert, in order. Sources of no kind
    /// we insert are passed over. The first error ends it; what was written before stays.
    Result<std::vector<Insertion>> import(std::span<const Source> sources) const;
};

}  // namespace quorbin::application::attach
