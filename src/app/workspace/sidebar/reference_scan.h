#pragma once

#include "core/project/project.h"
#include "core/text_file.h"
#include "latex/references/references.h"
#include "support/shared_string.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Finding the references to a file or folder that got a new path, and rewriting them. These run off the main
// thread; the open document is read and changed only through the editor.

namespace quorbin::application::sidebar {

/// The open document as the editor holds it.
struct OpenText {
    std::string path;
    SharedString text;
};

/// A source file with at least one reference to rewrite.
struct Found {
    std::string path;
    /// What the edits were planned on.
    SharedString text;
    /// Ascending, never empty.
    std::vector<latex::references::Edit> edits;
    /// What the file was stored in; none for the open document, which the editor changes.
    std::optional<core::text_file::Encoding> encoding;
};

/// Everything that one search for references needs. Copies share the texts.
struct Scan {
    std::optional<OpenText> open;
    std::string old_path;
    std::string new_path;
    /// The project's ".tex" files and all its files, as the last tree load listed them. Either may be from
    /// before the move or after it.
    std::vector<std::string> tex_files;
    std::shared_ptr<const std::vector<std::string>> files;
    /// The main document, as it was before the move.
    std::optional<std::string> main;

    /// Reads the sources and plans their edits. A file that can't be read is passed over. Blocks.
    std::vector<Found> run(const core::Project& project) const;

    /// The move as `plan` takes it.
    latex::references::Move move() const;
    /// Where TeX looks, given the main document's text if it is among the sources.
    latex::references::Folders folders(std::optional<std::string_view> main_text) const;
};

size_t edit_count(const std::vector<Found>& found);

/// "Update 13 references in 2 files?"
std::string update_title(const std::vector<Found>& found);

/// One line an edit, "chapters/a.tex:3  ch/intro → chapters/intro".
std::vector<std::string> update_lines(const std::vector<Found>& found);

/// How many lines the question shows before "and 12 more".
inline constexpr size_t shown_update_lines = 12;

struct UpdateOutcome {
    /// Planned anew when the update ran. The open document's edits are the caller's to apply.
    std::vector<Found> found;
    /// Where TeX looked then.
    latex::references::Folders folders;
    /// "path: error" for each file that could not be written.
    std::vector<std::string> errors;
};

/// Plans again and rewrites every file but the open document, each in its own encoding. Blocks.
UpdateOutcome update_references(const Scan& scan, const core::Project& project);

/// The edits for the open document as the editor holds it now, at `path` with `text`: those that the update
/// planned if the text is still the one it planned on, else planned again. None if another file is open.
std::vector<latex::references::Edit> open_document_edits(const Scan& scan, const UpdateOutcome& outcome,
                                                         std::string_view path, std::string_view text);

/// "Updated 3 references." or "Couldn't update a.tex: …; b.tex: …".
std::string update_message(const UpdateOutcome& outcome, size_t open_edits);

}  // namespace quorbin::application::sidebar
