#pragma once

#include "tamsi/base/global_state.h"
#include "tamsi/component/list/menu_side.h"
#include "tamsi/component/list/searchable_list.h"

namespace quorbin::tamsi {

/// The user chose a value, or cleared the choice.
struct SelectEvent {
    std::optional<SharedString> value;
};

struct SelectOptions {
    /// Of the trigger.
    Style style;
    ControlSize size;
    /// In place of the chevron.
    std::optional<Icon> icon;
    /// That of the trigger if unset.
    std::optional<Length> menu_width;
    Length menu_max_h = 20_rem;
    std::optional<SharedString> placeholder;
    std::optional<SharedString> search_placeholder;
    SharedString accessible_label;
    /// Stands right before the chosen value.
    SharedString title_prefix;
    std::function<Element(Context&)> empty_view;
    /// Offers a button that clears the choice.
    bool cleanable = false;
    bool searchable = false;
    bool highlight_query = false;
    bool disabled = false;
    /// Whether it looks like a field.
    bool appearance = true;
    bool focus_ring = true;
    bool overscroll_bounce = true;
};

/// One choice among texts. Show it with `Select`. Emits `SelectEvent`, and `DismissEvent` when its list
/// closes.
class SelectState final : public View {
public:
    SelectState(std::vector<SharedString> items, std::optional<std::size_t> selected, Context& context);

    std::optional<std::size_t> selected_index() const { return choices_->chosen; }
    std::optional<SharedString> selected_value() const;
    /// Emits nothing. A row that is not there clears the choice.
    void set_selected_index(std::optional<std::size_t> row);

    const FocusHandle& focus_handle() const { return focus_; }
    bool is_open() const { return static_cast<bool>(open_token_); }
    void set_open(bool open, Context& context);

    Element render(Context& context) override;

private:
    friend class Select;

    void choose(std::size_t row, Context& context);
    void clean(Context& context);
    /// The trigger listens only while the list is closed.
    void toggle_menu(Context& context);
    /// Empties the query field and highlights the choice again, as every closing does.
    void clear_query_and_restore_cursor(Context& context);
    void close_to_trigger(Context& context);
    void on_blur(Context& context);
    void highlight_choice();

    std::string display_text() const;
    Element render_trigger(Context& context);
    Element render_trigger_end(Context& context);
    Element render_popup(Context& context);

    SelectOptions options_;
    std::shared_ptr<lists::SearchableListAdapter> choices_;
    Entity<lists::ListState> list_;
    FocusHandle focus_ = FocusHandle::create();
    base::DeferredPopover open_token_;
    lists::MenuSide menu_side_;
    /// Of the trigger, in the last frame.
    std::shared_ptr<Bounds> bounds_ = std::make_shared<Bounds>();
};

/// `Select(state)`, or `Select(state, {.cleanable = true})`. Its style is that of the trigger.
class Select : public WithStyle {
public:
    explicit Select(Entity<SelectState> state, SelectOptions options = {})
        : state_(std::move(state)), options_(std::move(options)) {}

    Element render(Context& context);

private:
    Entity<SelectState> state_;
    SelectOptions options_;
};

}  // namespace quorbin::tamsi
