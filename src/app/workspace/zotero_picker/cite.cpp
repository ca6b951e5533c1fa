/*
 * Turns a Zotero item into a citation in the open LaTeX file and, when the project lacks the work,
 * into a new bibliography entry. `cite_zotero_item` settles the key, applies the edit that
 * `cite_edit` computes, and calls `add_zotero_entry` only if the text really changed. The entry is
 * added in the background from copies of the workspace's state, after which a coroutine returns to
 * the window to notify the user and reload the sidebar tree.
 */
#include "app/workspace/zotero_picker/cite.h"

#include "app/workspace/language_cells.h"
#include "app/workspace/sidebar/sidebar.h"
#include "app/workspace/workspace.h"
#include "core/project/project.h"
#include "latex/completion/completion.h"
#include "latex/index/index.h"
#include "support/unicode.h"
#include "support/utf8.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/window/window_ext.h"
#include "zotero/bib.h"
#include "zotero/item.h"

#include <fmt/format.h>

namespace quorbin::application::zotero_picker {

namespace {

/// Whether a citation may follow the character right before it without a space.
bool opens_citation(std::optional<char32_t> before) {
    // No character before means the start of the text. `~` is LaTeX's unbreakable space, so
    // `Smith~` takes the citation directly while `Smith` gets a space first.
    return !before || unicode::is_whitespace(*before) || *before == '(' || *before == '[' || *before == '~';
}

/// What the user is told of an entry appended to the bibliography, and why the citation stays undefined when
/// the document reads no such file.
std::string added_text(std::string_view key, const zotero::bib::Added& outcome,
                       const std::optional<SharedString>& main) {
    if (!outcome.unread)
        return fmt::format("Added {} from Zotero to {}.", key, outcome.target);
    // Doubled braces are literal in a format string, so `{{{}}}` prints the key in one pair, as in
    // `\cite{knuth84}`.
    return fmt::format("Added {} from Zotero to {}, which {} does not read: it lists its references in "
                       "thebibliography, so \\cite{{{}}} stays undefined there.",
                       key, outcome.target, main ? std::string_view(*main) : "the document", key);
}

}  // namespace

latex::editing::Edit cite_edit(std::string_view text, Range selection, std::string_view key) {
    // `classify` is given just the caret's line, up to the start of the selection. On the first
    // line `rfind` finds no newline and the line starts at 0.
    const size_t line_start = [&] {
        const size_t feed = text.substr(0, selection.start).rfind('\n');
        return feed == std::string_view::npos ? 0 : feed + 1;
    }();
    const auto wanted = latex::completion::classify(text.substr(line_start, selection.start - line_start));
    if (wanted && wanted->kind == latex::completion::Want::Citation) {
        // Reaches back over the typed part of the key and forward over the selection. With
        // `\cite{knu` and the caret at 9, the prefix is 3 bytes long, so 6 to 9 is replaced by
        // `knuth84` and the caret lands at 13.
        const Range replaced{selection.start - wanted->prefix.size(), selection.end};
        return {std::string(key), replaced, Range::at(replaced.start + key.size())};
    }
    const std::string_view space = opens_citation(utf8::char_before(text, selection.start)) ? "" : " ";
    std::string cited = fmt::format("{}\\cite{{{}}}", space, key);
    // Taken before `cited` is moved from. After `see` with the caret at 3, the 15 bytes of `
    // \cite{knuth84}` put the caret at 18.
    const size_t end = selection.start + cited.size();
    return {std::move(cited), selection, Range::at(end)};
}

void add_zotero_entry(Workspace& workspace, const zotero::Item& item, std::string key, Context& window) {
    const std::optional<SharedString> main = *workspace.main_document;
    // The task gets copies and the finished entry text, because `item` is only borrowed for this
    // call. `key` is copied here and moved into the coroutine below.
    auto added = in_background([project = workspace.project,
                                main = main ? std::optional<std::string>(*main) : std::nullopt,
                                index = *workspace.cells.index, entry = item.bibtex(key), key] {
        // A static object lets the conditional yield a reference on both sides, so the project's
        // index is not copied.
        static const latex::Index no_index;
        return zotero::bib::add_to_project(*project, main, index ? *index : no_index, key, entry);
    });
    spawn([added = std::move(added), workspace = weak_from(&workspace), window = window.handle(),
           key = std::move(key), main]() mutable -> Task<> {
        const zotero::bib::Added outcome = co_await std::move(added);
        Context* context = window.get();
        if (!context)
            co_return;
        workspace.update([&](Workspace& self) {
            // `present` is an error, false when the entry was just appended, or true when the
            // bibliography already had the key. In the last case nothing is shown and the tree
            // stays as it is.
            if (!outcome.present) {
                tamsi::push_notification(*context,
                                         fmt::format("Couldn't add {} to {}: {}", key, outcome.target,
                                                     outcome.present.error().chain()));
            } else if (!*outcome.present) {
                tamsi::push_notification(*context, added_text(key, outcome, main));
                sidebar::reload_tree(self);
            }
        });
    }).detach();
}

void cite_zotero_item(Workspace& workspace, const zotero::Item& item, Context& window) {
    if (!workspace.latex_open() || workspace.main_view() != MainView::Editor)
        return tamsi::push_notification(window, "Open a .tex file in the editor to cite into.");
    const zotero::Place place = zotero::place(item, index_or_empty(workspace.cells).entries);
    // Comparing the text before and after shows whether the edit took effect. Without that, an
    // edit that was turned down would still leave an entry in the bibliography that nothing cites.
    const std::string before = workspace.source->value();
    workspace.apply_edit(
        [&](std::string_view text, Range selection) -> Result<latex::editing::Edit> {
            return cite_edit(text, selection, place.key);
        },
        window);
    if (place.kind == zotero::Place::Kind::New && workspace.source->value() != before)
        add_zotero_entry(workspace, item, place.key, window);
}

}  // namespace quorbin::application::zotero_picker
