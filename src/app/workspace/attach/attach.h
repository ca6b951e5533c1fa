#pragma once

#include "app/workspace/attach/labels.h"
#include "app/workspace/attach/layout.h"
#include "latex/editing/edit.h"
#include "latex/figures/packages.h"
#include "platform/input/clipboard.h"
#include "platform/layout/geometry.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin {
class Context;
}

namespace quorbin::application {
class Workspace;
}

// Dropping and pasting images and LaTeX files into the open document.
namespace quorbin::application::attach {

/// Where a new float goes in the source.
struct FloatPlace {
    size_t start = 0;
    size_t end = 0;
    /// In a `multicols` environment, where the float spans the columns.
    bool multicols = false;
    /// The place was found in the source, and the float goes in with a source edit; false when the visual
    /// editor moved its caret to it, and the float goes in through the visual editor's checks.
    bool source_spot = true;
};

/// Builds the edit of a float for the text and selection it is handed.
using FloatEdit = std::function<Result<latex::editing::Edit>(std::string_view text, Range selection)>;

/// A file-tree entry dropped on the document: it goes in at the pointer, without being copied.
void drop_entry(Workspace& workspace, std::string path, Context& window);
/// Files from another program dropped on the document: copied in, then inserted at the pointer.
void drop_files(Workspace& workspace, std::vector<Path> paths, Context& window);
/// Takes over a paste of images or image files into a LaTeX file; false leaves it to the editor.
bool paste_attachments(Workspace& workspace, const ClipboardItem& item, Context& window);

/// What an import gives, or why it failed, when it is back on the main thread.
using Continuation = std::function<void(Workspace&, Result<std::vector<Insertion>>, Context&)>;

/// Copies what the sources need off the main thread, and inserts the results at the caret.
void import(Workspace& workspace, std::vector<Source> sources, Context& window);
/// The copying of `import`, followed by `then` instead of the insertion.
void import_then(Workspace& workspace, std::vector<Source> sources, Context& window, Continuation then);
/// Inserts a figure for each image and an `\input` line for each LaTeX file, one below the other.
void insert_attachments(Workspace& workspace, const std::vector<Insertion>& insertions, Context& window);

/// What the background work of an import needs, as it is now.
Layout layout(const Workspace& workspace);
DocumentLabels document_labels(const Workspace& workspace);
/// The labels taken in the document, with the open file as edited.
LabelSet taken_labels(const Workspace& workspace);
PreambleFiles preamble_files(const Workspace& workspace);

/// Makes sure that `package` is loaded, in the open file or else in the main document on disk, and leaves
/// the selection on `start` to `end`, moved down by a line that went in above it.
void load_package(Workspace& workspace, latex::figures::Package package, size_t start, size_t end,
                  Context& window);
/// Where a float goes for the selection: the selection itself if a float may stand there, else the nearest
/// legal spot. A caret is never taken as it stands: the float goes to the edge of its paragraph. In the
/// visual editor, none when no spot near its caret takes a float; it has then said why.
std::optional<FloatPlace> place_float(Workspace& workspace, Context& window);
/// Whether a float may go at the visual editor's caret; the caret stays where it is. A refusal is shown.
bool takes_float(Workspace& workspace, Context& window);
/// Puts a float in at `place`, found by `place_float`, through the editor that found it.
void insert_float(Workspace& workspace, const FloatPlace& place, const FloatEdit& edit, Context& window);
void caret_to_pointer(Workspace& workspace, Point pointer);
/// Moves the caret to the nearest place where a float may go.
void caret_to_paragraph_edge(Workspace& workspace);

}  // namespace quorbin::application::attach
