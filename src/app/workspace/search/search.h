#pragma once

#include "platform/element/element.h"
#include "platform/input/action.h"

#include <optional>
#include <string>

// Finding and replacing in every file of the project, from the search side panel.
namespace quorbin::latex::search {
struct Query;
}
namespace quorbin::application {
class Workspace;
}

namespace quorbin::application::search {

QUORBIN_ACTION(quorbin_search, FindInProject);
QUORBIN_ACTION(quorbin_search, CloseSearch);

void register_search_actions();

/// Opens the panel, seeded with a one-line selection of the source editor, or closes it.
void toggle_search(Workspace& workspace, Context& window);
/// Hides the panel and cancels its search; what it shows stays for the next opening.
void close_search(Workspace& workspace, Context& window);
/// The panel's options with the text of its field. None without a panel.
std::optional<latex::search::Query> current_query(const Workspace& workspace);
/// Searches again, after a pause for typing, for what the panel asks now.
void run_search(Workspace& workspace);

/// Asks before rewriting every match with the replace field's text.
void ask_replace_all(Workspace& workspace, Context& window);
/// Asks once the counts are those of the files as they stand; `accepted` is what a prompt accepted meanwhile
/// said, which replaces without asking again while it is still what the counts say.
void ask_replace_again(Workspace& workspace, Context& window, std::optional<std::string> accepted);
/// Rewrites every match: the open file in its editor, as one undo step, the others on disk.
void replace_all(Workspace& workspace, Context& window);

/// The panel, for the side column.
Element render_search(Workspace& workspace, Context& context);

}  // namespace quorbin::application::search
