#pragma once

#include "support/range.h"

#include <string>
#include <string_view>

namespace quorbin {
class Rope;
}

namespace quorbin::latex::editing {

/// What an editing command does to the source: one replacement, and the selection after it. Commands write
/// LF; whoever applies an edit passes it through `with_line_ends_of` first.
struct Edit {
    std::string text;
    /// What `text` replaces.
    Range range;
    /// In the document after the replacement. The caret goes to its end.
    Range selection;

    /// An edit that changes only the selection.
    static Edit select(Range selection);
    /// Replaces `range` with the three pieces, and selects the middle one.
    static Edit around(Range range, std::string_view before, std::string_view selected,
                       std::string_view after);

    /// This edit with CR LF for its line breaks, if that is what `document` uses where the edit lands, or
    /// what `unbroken` says when the document holds no line break, as one emptied of its lines.
    Edit with_line_ends_of(std::string_view document, std::string_view unbroken = "\n") const;
    /// The same, reading only the lines around the edit rather than a copy of the whole document.
    Edit with_line_ends_of(const Rope& document, std::string_view unbroken = "\n") const;
    /// The same, for a stretch of the document from `at` that holds the edit's line, the line break before it
    /// and the first one at or after the edit's start.
    Edit with_line_ends_of(std::string_view stretch, std::size_t at) const {
        return with_line_ends_around(stretch, at, "\n");
    }
    /// This edit, made on a stretch of the document from `at`, as an edit of the document.
    Edit from(std::size_t at) const;

    bool operator==(const Edit&) const = default;

private:
    Edit with_line_ends_around(std::string_view around, std::size_t at, std::string_view unbroken) const;
};

}  // namespace quorbin::latex::editing
