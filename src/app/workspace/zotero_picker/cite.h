#pragma once

#include "latex/editing/edit.h"
#include "support/range.h"

#include <string>
#include <string_view>

// Citing items of the user's Zotero library, and adding their entries to the bibliography.
namespace quorbin {
class Context;
}
namespace quorbin::zotero {
struct Item;
}
namespace quorbin::application {
class Workspace;
}

namespace quorbin::application::zotero_picker {

/// Cites `key` at `selection`: inside a citation's key list it replaces the partly typed key, elsewhere it
/// inserts a whole `\cite`, after a space where the text before would run into it.
latex::editing::Edit cite_edit(std::string_view text, Range selection, std::string_view key);

/// Appends the item's entry under `key` to the main document's bibliography in the background, unless the
/// bibliography holds that key already, and tells the user.
void add_zotero_entry(Workspace& workspace, const zotero::Item& item, std::string key, Context& window);

/// Cites the item at the caret of the open LaTeX file, under the key of the bibliography's entry for its work
/// if there is one; otherwise under a free key, adding the item's entry.
void cite_zotero_item(Workspace& workspace, const zotero::Item& item, Context& window);

}  // namespace quorbin::application::zotero_picker
