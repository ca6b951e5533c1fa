/*
 * Holds the selection and the search of a list and reacts to its keys. Typing or set_query leads
 * to search, which lets the delegate start its work, selects the first item and leaves the rest to
 * finish_search. The arrow keys move the selection through rows_, and confirming or cancelling
 * goes to the delegate first and then out as a ListEvent. Scrolling to the selection is only
 * requested here and carried out by the next render.
 */
#include "tamsi/component/list/list_state.h"

#include "platform/window/app.h"
#include "support/strings.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/translation.h"

namespace quorbin::tamsi::lists {

using base::input::ChangeOptions;
using base::input::InputBaseState;
using base::input::InputEvent;
using base::input::TextReplacement;

ListState::ListState(std::shared_ptr<ListDelegate> delegate, Context& context)
    : delegate_(std::move(delegate)),
      query_input_(base::input::make_input(
          context, {.placeholder = SharedString(translate("List.search_placeholder"))})) {
    keep(subscribe_in<InputEvent>(
        context.handle(), query_input_,
        [this](const InputEvent& event, Context& context) { on_query_input_event(event, context); }));
}

ListState::~ListState() = default;

void ListState::init() {
    app().bind_keys({
        {"escape", base::Cancel{}, "List"},
        {"enter", base::Confirm{}, "List"},
        {"cmd-enter", base::Confirm{.secondary = true}, "List"},
        {"up", base::SelectUp{}, "List"},
        {"down", base::SelectDown{}, "List"},
        {"escape", base::Cancel{}, "DataTable"},
        {"up", base::SelectUp{}, "DataTable"},
        {"down", base::SelectDown{}, "DataTable"},
        {"left", base::SelectPrevColumn{}, "DataTable"},
        {"right", base::SelectNextColumn{}, "DataTable"},
        {"home", base::SelectFirst{}, "DataTable"},
        {"end", base::SelectLast{}, "DataTable"},
        {"pageup", base::SelectPageUp{}, "DataTable"},
        {"pagedown", base::SelectPageDown{}, "DataTable"},
    });
}

const FocusHandle& ListState::query_focus_handle() const {
    return query_input_->focus_handle();
}

bool ListState::is_focused(const Context& context) const {
    return focus_.is_focused(context) || query_focus_handle().is_focused(context);
}

bool ListState::has_item(IndexPath index) const {
    return index.section < delegate_->section_count() && index.row < delegate_->item_count(index.section);
}

// Emits no event, unlike select_with_keys, so the owner is not told of selections made by code.
// The index is not checked against the items.
void ListState::set_selected_index(std::optional<IndexPath> index) {
    if (!selectable)
        return;
    selected_index_ = index;
    scroll_to_selected_item();
}

void ListState::scroll_to_selected_item() {
    if (!selected_index_)
        return;
    // The items may have changed since the last render, so the position is looked up only when the
    // rows have been prepared anew.
    deferred_scroll_ = selected_index_;
    notify();
}

std::string ListState::query() const {
    return query_input_->value();
}

void ListState::set_query(std::string_view text, Context& context) {
    query_input_.update([&](InputBaseState& field) {
        field.change_text(TextReplacement::whole(text), ChangeOptions::start_over());
    });
    // Searches even if the text is the same as before, whereas typing skips a query that was
    // already answered.
    search(std::string(trim(text)), context);
}

void ListState::on_query_input_event(const InputEvent& event, Context& context) {
    if (event.kind != InputEvent::Change)
        return;
    // Spaces at the ends do not count: once "ab" is finished, typing a space after it starts no
    // search. While a search runs, last_query_ is empty and differs from any text.
    if (std::string trimmed(trim(query())); trimmed != last_query_)
        search(std::move(trimmed), context);
}

void ListState::set_searching(bool searching) {
    query_input_.update(&InputBaseState::set_loading, searching);
}

void ListState::search(std::string query, Context& context) {
    set_searching(true);
    // What was last finished no longer says what the items are for.
    last_query_.reset();
    Task<> work = delegate_->perform_search(query, context);
    // Comes after perform_search, since a delegate may replace its items during that call. With no
    // items the selection is cleared.
    set_selected_index(has_item({}) ? std::optional(IndexPath{}) : std::nullopt);
    // The new task takes the place of the previous one, so an older search does not go on to
    // finish.
    search_task_ = finish_search(std::move(work), std::move(query));
}

Task<> ListState::finish_search(Task<> work, std::string query) {
    // Both parameters are taken by value, because the coroutine needs them after search has
    // returned.
    co_await std::move(work);
    last_query_ = std::move(query);
    // The owner may have selected another item meanwhile.
    if (selected_index_.value_or(IndexPath{}) == IndexPath{})
        scroll_handle_.scroll_to_item(0, ScrollStrategy::Top);
    // Shows the results at once; the delay below holds back only the end of the busy state.
    notify();
    // Long enough for the spinner not to flicker between keystrokes.
    co_await sleep(std::chrono::milliseconds(100));
    set_searching(false);
}

void ListState::select_with_keys(IndexPath index) {
    if (!selectable)
        return;
    set_selected_index(index);
    emit(ListEvent{ListEvent::Select, index});
}

void ListState::on_action_select_next() {
    // The key moves over the rows of the last render, and without rows there is nothing to move
    // to.
    if (!rows_.entries()->empty())
        select_with_keys(rows_.next(selected_index_));
}

void ListState::on_action_select_prev() {
    if (!rows_.entries()->empty())
        select_with_keys(rows_.prev(selected_index_));
}

void ListState::on_action_confirm(const base::Confirm& action, Context& context) {
    // The selected item may have vanished since it was chosen, for example when the delegate
    // loaded other items.
    if (!selected_index_ || !has_item(*selected_index_))
        return;
    delegate_->confirm(*selected_index_, action.secondary, context);
    emit(ListEvent{ListEvent::Confirm, *selected_index_});
    notify();
}

void ListState::on_action_cancel(Context& context) {
    // Lets handlers further out see the key as well, so that one press can also close what
    // surrounds the list.
    context.propagate();
    if (reset_on_cancel)
        set_selected_index(std::nullopt);
    delegate_->cancel(context);
    emit(ListEvent{ListEvent::Cancel});
    notify();
}

}  // namespace quorbin::tamsi::lists
