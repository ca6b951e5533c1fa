/*
 * Keeps a tree in two forms: the items, and the flat list of rows that show. Expanding changes
 * only an item, so the entries have to be rebuilt before row indices are right again. The
 * selection and the context menu mark are indices into those rows, and `rebuild_entries` carries
 * them over by id. Keys end up in `select_adjacent_entry` or `toggle_expand`.
 */
#include "tamsi/base/controls/tree/tree_state.h"

#include "platform/layout/layout_direction.h"

#include <algorithm>
#include <utility>

namespace quorbin::tamsi::base {

namespace {

// Puts a parent right before its children, one level deeper. A collapsed item gets a row, but
// nothing below it does, even if items there are expanded.
void add_entry(std::vector<TreeEntry>& entries, const TreeItem& item, std::size_t depth) {
    entries.push_back({item, depth});
    if (!item.is_expanded())
        return;
    for (const TreeItem& child : item.children())
        add_entry(entries, child, depth + 1);
}

std::vector<TreeEntry> flattened(const std::vector<TreeItem>& roots) {
    std::vector<TreeEntry> entries;
    for (const TreeItem& root : roots)
        add_entry(entries, root, 0);
    return entries;
}

std::optional<std::size_t> find_row(const std::vector<TreeEntry>& entries, std::string_view id) {
    const auto row = std::ranges::find(
        entries, id, [](const TreeEntry& entry) { return std::string_view(entry.item.id()); });
    if (row == entries.end())
        return std::nullopt;
    return static_cast<std::size_t>(row - entries.begin());
}

}  // namespace

TreeRows TreeRows::of(std::vector<TreeItem> roots) {
    TreeRows rows{.roots = std::move(roots), .entries = {}, .rows_by_id = {}};
    rows.entries = flattened(rows.roots);
    rows.rows_by_id.reserve(rows.entries.size());
    // `try_emplace` keeps the first row of a repeated id, in line with `find_row`. The keys point
    // into the shared nodes, so moving the vectors leaves them valid.
    for (std::size_t row = 0; row < rows.entries.size(); ++row)
        rows.rows_by_id.try_emplace(rows.entries[row].item.id().view(), row);
    return rows;
}

std::optional<std::size_t> TreeRows::index_of(std::string_view id) const {
    const auto found = rows_by_id.find(id);
    return found == rows_by_id.end() ? std::nullopt : std::optional(found->second);
}

// The bounds check matters because the selection may lie past the end after the items were
// replaced.
const TreeEntry* TreeState::entry_at(std::optional<std::size_t> index) const {
    return index && *index < entries_.size() ? &entries_[*index] : nullptr;
}

std::optional<std::size_t> TreeState::index_of(std::string_view id) const {
    return find_row(entries_, id);
}

void TreeState::replace_items(std::vector<TreeItem> roots) {
    roots_ = std::move(roots);
    flatten();
}

// The index returned belongs to the new rows, not to the old ones beside it. Its keys view ids of
// items this state now holds, so it must not be used once those are gone.
TreeRows TreeState::replace_rows(TreeRows rows) {
    return {.roots = std::exchange(roots_, std::move(rows.roots)),
            .entries = std::exchange(entries_, std::move(rows.entries)),
            .rows_by_id = std::move(rows.rows_by_id)};
}

void TreeState::flatten() {
    entries_ = flattened(roots_);
}

void TreeState::rebuild_entries() {
    const auto id_at = [&](std::optional<std::size_t> index) {
        const TreeEntry* entry = entry_at(index);
        return entry ? std::optional(entry->item.id()) : std::nullopt;
    };
    // The ids must be read before `flatten`, while the indices still match the rows. If row 3 is
    // selected and its folder at row 1 collapses, its id is no longer found and the selection
    // becomes empty.
    const auto selected = id_at(selected_index_);
    const auto marked = id_at(context_menu_index_);
    flatten();
    selected_index_ = selected ? index_of(*selected) : std::nullopt;
    context_menu_index_ = marked ? index_of(*marked) : std::nullopt;
}

void TreeState::set_expanded(const TreeItem& item, bool expanded) {
    // An event is sent only for a real change.
    if (item.is_expanded() == expanded)
        return;
    item.expanded(expanded);
    emit(TreeEvent{expanded ? TreeEvent::Kind::Expanded : TreeEvent::Kind::Collapsed, item.id()});
}

void TreeState::toggle_expand(std::size_t index) {
    const TreeEntry* entry = entry_at(index);
    if (!entry || !entry->item.has_children() || entry->item.is_disabled())
        return;
    set_expanded(entry->item, !entry->item.is_expanded());
    context_menu_index_.reset();
    rebuild_entries();
}

void TreeState::expand_ancestors(std::string_view id) {
    for (const TreeItem& root : roots_) {
        const auto ancestors = root.ancestor_refs(id);
        if (!ancestors)
            continue;
        // The list runs from the parent up, so going backwards expands, and reports, the outermost
        // folder first.
        for (auto ancestor = ancestors->rbegin(); ancestor != ancestors->rend(); ++ancestor)
            set_expanded(*ancestor, true);
        // An empty list means that the id is a root, which nothing hides.
        if (!ancestors->empty())
            rebuild_entries();
        return;
    }
}

void TreeState::reveal_item(const SharedString& id, ScrollStrategy strategy) {
    // Must come first: a row inside a collapsed folder has no index to scroll to.
    expand_ancestors(id);
    if (const auto index = index_of(id))
        scroll_handle_.scroll_to_item(*index, strategy);
}

void TreeState::set_selected_index(std::optional<std::size_t> index) {
    selected_index_ = index;
    notify();
}

void TreeState::set_context_menu_index(std::optional<std::size_t> index) {
    context_menu_index_ = index;
    notify();
}

void TreeState::select_adjacent_entry(Direction direction) {
    const std::size_t count = entries_.size();
    const bool forward = direction == Direction::Forward;
    // Without a selection, the first step wraps onto the first or the last row.
    std::size_t index = selected_entry() ? *selected_index_ : forward ? count - 1 : 0;
    // Tries each row at most once, ending with the one it started from. If all are disabled, or
    // there are none, the selection stays as it is.
    for (std::size_t tried = 0; tried < count; ++tried) {
        // Adding count - 1 steps back without going below zero: from row 0 of 5, (0 + 4) % 5 is 4.
        index = (index + (forward ? 1 : count - 1)) % count;
        if (!entries_[index].item.is_disabled()) {
            scroll_handle_.scroll_to_item(index, forward ? ScrollStrategy::Bottom : ScrollStrategy::Top);
            return set_selected_index(index);
        }
    }
}

void TreeState::on_action_left() {
    // Left to right this asks for collapsed, right to left for expanded.
    set_selected_expanded(is_right_to_left());
}

void TreeState::on_action_right() {
    set_selected_expanded(!is_right_to_left());
}

void TreeState::on_action_confirm() {
    if (const TreeEntry* entry = selected_entry(); entry && entry->item.has_children()) {
        toggle_expand(*selected_index_);
        // `toggle_expand` leaves this to its caller.
        notify();
    }
}

void TreeState::set_selected_expanded(bool expanded) {
    // Toggling gives the wanted state only because the two differ here. A leaf may get this far,
    // but `on_action_confirm` ignores it.
    if (const TreeEntry* entry = selected_entry(); entry && entry->item.is_expanded() != expanded)
        on_action_confirm();
}

}  // namespace quorbin::tamsi::base
