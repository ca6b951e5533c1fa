#pragma once

#include "latex/editing/edit.h"

#include <optional>

// The list commands. One that gives nothing does not apply, and the key goes on to its usual meaning.

namespace quorbin::latex::editing {

enum class ListKind { Itemize, Enumerate };
enum class ItemMove { Indent, Outdent };

/// Makes a list of the selected lines; in a list of the other kind, switches it; in one of this kind, takes
/// the selected items out of it.
Edit toggle_list(std::string_view text, Range selection, ListKind kind);

/// Moves the item at the selection into a sub-list, or the selected items out into the enclosing list.
std::optional<Edit> indent_item(std::string_view text, Range selection, ItemMove move);

/// For deleting backwards at the start of a list's first item: takes that item out of the list.
std::optional<Edit> leave_list(std::string_view text, size_t caret);

}  // namespace quorbin::latex::editing
