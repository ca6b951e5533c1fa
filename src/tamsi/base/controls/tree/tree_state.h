#pragma once

#include "platform/element/uniform_list.h"
#include "platform/input/focus.h"
#include "tamsi/base/controls/tree/tree_item.h"

#include <unordered_map>

namespace quorbin::tamsi::base {

/// A row of a tree.
struct TreeEntry {
    TreeItem item;
    std::size_t depth = 0;

    bool is_root() const { return depth == 0; }
};

struct TreeEntryState {
    bool selected = false;
    /// The right button was last pressed on this row.
    bool context_menu_target = false;
};

/// Items with their rows laid out, which a worker may do for a large tree, since nobody else holds its
/// items yet.
struct TreeRows {
    std::vector<TreeItem> roots;
    std::vector<TreeEntry> entries;
    /// The first row of each id, so that the main thread finds a row without reading all of a large tree's.
    /// Its keys are views of the items' ids.
    std::unordered_map<std::string_view, std::size_t> rows_by_id;

    static TreeRows of(std::vector<TreeItem> roots);
    /// Among the rows, so not for an item inside a collapsed one.
    std::optional<std::size_t> index_of(std::string_view id) const;
};

struct TreeEvent {
    enum class Kind : std::uint8_t { Expanded, Collapsed };

    Kind kind;
    SharedString id;
};

/// The items of a tree, the rows that show, and which of them is selected. A `Tree` draws it. Emits
/// `TreeEvent`.
class TreeState : public Model {
public:
    enum class Direction : std::uint8_t { Forward, Backward };

    const std::vector<TreeEntry>& entries() const { return entries_; }
    /// After `replace_items` it may lie past the last row.
    std::optional<std::size_t> selected_index() const { return selected_index_; }
    /// Null if no row is selected.
    const TreeEntry* selected_entry() const { return entry_at(selected_index_); }
    std::optional<std::size_t> context_menu_index() const { return context_menu_index_; }
    /// Among the rows, so not for an item inside a collapsed one.
    std::optional<std::size_t> index_of(std::string_view id) const;
    const FocusHandle& focus_handle() const { return focus_; }
    const UniformListScrollHandle& scroll_handle() const { return scroll_handle_; }

    // These leave notifying to the caller.

    /// The selection keeps its index, not its item.
    void replace_items(std::vector<TreeItem> roots);
    /// Like `replace_items`, and gives back what it held with the index of `rows`, which it does not keep:
    /// a large tree's rows take long to free.
    TreeRows replace_rows(TreeRows rows);
    /// Catches up with items that were expanded or collapsed directly. The selection keeps its item.
    void rebuild_entries();
    /// Does nothing for a leaf, a disabled item or a row that is not there.
    void toggle_expand(std::size_t index);
    void expand_ancestors(std::string_view id);
    /// Expands what hides the item, and scrolls to its row unless that is in view.
    void reveal_item(const SharedString& id, ScrollStrategy strategy = ScrollStrategy::Nearest);

    // These notify.

    void set_selected_index(std::optional<std::size_t> index);
    void set_context_menu_index(std::optional<std::size_t> index);
    /// Goes round at the ends, and passes over disabled rows.
    void select_adjacent_entry(Direction direction);

    // The keys of a `Tree`. Left and right open and close the selected folder, following the reading
    // direction; Confirm toggles it. None of them moves into a folder or out of it.

    void on_action_up() { select_adjacent_entry(Direction::Backward); }
    void on_action_down() { select_adjacent_entry(Direction::Forward); }
    void on_action_left();
    void on_action_right();
    void on_action_confirm();

private:
    const TreeEntry* entry_at(std::optional<std::size_t> index) const;
    void flatten();
    void set_expanded(const TreeItem& item, bool expanded);
    void set_selected_expanded(bool expanded);

    std::vector<TreeItem> roots_;
    std::vector<TreeEntry> entries_;
    std::optional<std::size_t> selected_index_;
    std::optional<std::size_t> context_menu_index_;
    FocusHandle focus_ = FocusHandle::create();
    UniformListScrollHandle scroll_handle_;
};

}  // namespace quorbin::tamsi::base
