#pragma once

#include "app/workspace/jump.h"
#include "core/disk.h"
#include "core/text_file.h"
#include "latex/projection/projection.h"
#include "os/path.h"
#include "support/result.h"
#include "support/shared_string.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorbin {
class Context;
}

namespace quorbin::application {
class Workspace;
}

/// Reading a project file for the source editor.
namespace quorbin::application::open_file {

/// A text file as it was read.
struct Read {
    /// Kept as the record of what is on disk, so that later changes are told from these bytes.
    core::Disk::Bytes bytes;
    std::string text;
    core::text_file::Encoding encoding = core::text_file::Encoding::Utf8;
    /// The visual editor's projection of `text`, made as it was read for a file that opens there.
    std::optional<latex::projection::Projection> projection;
};

/// The highlighter for a project path: "latex", "bibtex" or "text".
std::string_view language_for(std::string_view path);

/// Reads the file at `resolved`, which a text without an encoding of its own reads in the one that
/// `main_document` declares. Refuses what is too large or not text. Blocks.
Result<Read> read(const Result<Path>& resolved, const std::optional<Path>& main_document);

/// Puts `read` into the source editor as the open file at `path`, replacing the open one unsaved, with
/// `place` shown as `landing` says.
void show(Workspace& workspace, SharedString path, Read read, const std::optional<JumpTarget>& place,
          jump::Landing landing, bool keep_focus, Context& window);

}  // namespace quorbin::application::open_file
