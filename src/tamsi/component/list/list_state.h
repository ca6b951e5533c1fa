#pragma once

#include "platform/element/div.h"
#include "platform/window/context.h"
#include "tamsi/base/actions.h"
#include "tamsi/component/control_size.h"
#include "tamsi/component/list/list_delegate.h"
#include "tamsi/component/list/rows_cache.h"

namespace quorbin::tamsi::base::input {
class InputBaseState;
struct InputEvent;
}  // namespace quorbin::tamsi::base::input

namespace quorbin::tamsi::lists {

/// The heights that the items of a list were laid out with.
struct ItemsHeight {
    /// The first above zero, until someone resets it.
    std::optional<float> first_height;
    std::optional<float> last_height;
};

struct ListOptions {
    /// Around the rows; it scrolls with them.
    EdgeLengths paddings;
    /// Of the query field.
    ControlSize size;
    /// Of the items, without the query field.
    std::optional<Length> max_height;
    std::optional<SharedString> search_placeholder;
    bool scrollbar_visible = true;
    /// Whether the list writes the heights of its items into `ListState::items_height`.
    bool record_heights = false;
    /// Whether the list keeps its height when a search leaves fewer items.
    bool keep_first_height = false;
    bool overscroll_bounce = true;
};

struct ListEvent {
    /// `Select` is for the arrow keys only.
    enum Kind : std::uint8_t { Select, Confirm, Cancel };

    Kind kind = Cancel;
    IndexPath index;

    bool operator==(const ListEvent&) const = default;
};

/// A scrolling list that is worked with the keys or the pointer, perhaps under a query field. Show it with
/// `List`. Emits `ListEvent`.
class ListState final : public View {
public:
    ListState(std::shared_ptr<ListDelegate> delegate, Context& context);
    ~ListState() override;

    /// Binds the keys of lists and of data tables.
    static void init();

    ListOptions options;
    /// The item whose size all rows get.
    IndexPath measure_index;
    /// Whether that item is measured with room for all of it, for a list as wide as it is. Otherwise it is
    /// measured in the least room it takes, where a text that may end in an ellipsis takes none.
    bool measure_whole_item = false;
    std::shared_ptr<ItemsHeight> items_height = std::make_shared<ItemsHeight>();
    bool searchable = false;
    bool selectable = true;
    /// Whether Escape clears the selection.
    bool reset_on_cancel = true;

    const FocusHandle& focus_handle() const { return focus_; }
    const FocusHandle& query_focus_handle() const;
    /// What to focus to work the list: the query field, if it shows.
    const FocusHandle& entry_focus_handle() const { return searchable ? query_focus_handle() : focus_; }
    bool is_focused(const Context& context) const;

    std::optional<IndexPath> selected_index() const { return selected_index_; }
    std::optional<IndexPath> right_clicked_index() const { return right_clicked_index_; }
    /// Scrolls to it, and emits nothing.
    void set_selected_index(std::optional<IndexPath> index);
    void scroll_to_selected_item();

    /// Puts `text` into the query field, and searches.
    void set_query(std::string_view text, Context& context);
    std::string query() const;

    void on_action_select_next();
    void on_action_select_prev();
    void on_action_confirm(const base::Confirm& action, Context& context);
    void on_action_cancel(Context& context);

    Element render(Context& context) override;

private:
    /// Searches when the trimmed text differs from what was last searched for.
    void on_query_input_event(const base::input::InputEvent& event, Context& context);
    void search(std::string query, Context& context);
    /// Shows in the query field whether a search is under way.
    void set_searching(bool searching);
    Task<> finish_search(Task<> work, std::string query);
    void select_with_keys(IndexPath index);
    bool has_item(IndexPath index) const;

    void prepare_rows(Context& context);
    Element render_query_row();
    Element render_items(Context& context);
    Elements render_rows(Range positions, Context& context);
    Element render_row(IndexPath index, Context& context);

    std::shared_ptr<ListDelegate> delegate_;
    FocusHandle focus_ = FocusHandle::create();
    Entity<base::input::InputBaseState> query_input_;
    /// Of the last search that the delegate finished.
    std::optional<std::string> last_query_;
    Task<> search_task_;
    std::optional<IndexPath> selected_index_;
    std::optional<IndexPath> right_clicked_index_;
    /// The rows may not know the item until the next frame.
    std::optional<IndexPath> deferred_scroll_;
    RowsCache rows_;
    base::VirtualListScrollHandle scroll_handle_;
};

/// Shows a list. A padding and a maximum height in its style go to the items.
class List : public WithStyle {
public:
    explicit List(Entity<ListState> state, ListOptions options = {})
        : state_(std::move(state)), options_(std::move(options)) {}

    Element render(Context& context);

private:
    Entity<ListState> state_;
    ListOptions options_;
};

}  // namespace quorbin::tamsi::lists
