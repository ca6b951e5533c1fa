#pragma once

#include "core/text_file.h"
#include "support/shared_string.h"

#include <cstddef>
#include <optional>

namespace quorbin::application {
class Workspace;
}

namespace quorbin::application::header {

/// All that the toolbar shows, copied out of the workspace. The toolbar is drawn again only when this
/// changes, so typing, which changes only the text, leaves it alone but for the unsaved mark.
struct HeaderState {
    struct OpenFile {
        /// As the workspace shows it.
        SharedString path;
        bool unsaved = false;

        bool operator==(const OpenFile&) const = default;
    };

    /// A text file kept in another encoding than plain UTF-8.
    struct EncodingChip {
        core::text_file::Encoding encoding;
        /// The first character that saving found it cannot hold.
        std::optional<char32_t> unstorable;

        bool operator==(const EncodingChip&) const = default;
    };

    static HeaderState of(const Workspace& workspace);

    bool operator==(const HeaderState&) const = default;

    std::optional<OpenFile> document;
    std::optional<EncodingChip> encoding;
    /// Of the compile; empty before the first.
    SharedString status;
    /// Why the open file could not be saved last time.
    std::optional<SharedString> save_error;
    /// Of the last compile that ended with a report. Bad boxes count as neither.
    std::size_t errors = 0;
    std::size_t warnings = 0;
    bool compiling = false;
    /// The last compile ended without a report, and none runs now.
    bool failed = false;
    bool auto_compile = false;
    /// The side panel shows the review comments.
    bool review = false;
    /// The math symbols show under the editor.
    bool symbols = false;
    /// The history view shows.
    bool history = false;
    /// The git view shows.
    bool git = false;
    /// Files that git sees changed in the project.
    std::size_t git_changes = 0;
    /// A TeX document is open, so either editor may show it.
    bool visual_available = false;
    /// The workspace's editor mode is the visual editor.
    bool visual = false;
};

}  // namespace quorbin::application::header
