#pragma once

#include "tamsi/base/input/actions.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/list/list_state.h"

namespace quorbin::tamsi {

/// The items that are suggested under a text field, and what choosing one does. Keep it from frame to frame.
class SuggestionSource {
public:
    virtual ~SuggestionSource() = default;

    /// Tells it from other sources of the same field.
    virtual std::uint64_t key() const = 0;
    /// These last as long as the field shows this source.
    virtual std::vector<Subscription> subscribe(Context&) { return {}; }

    /// `query` is the trimmed text of the field.
    virtual void search(std::string_view query, Context& context) = 0;
    /// Shows the items of the last search again.
    virtual void reopen(Context& context) = 0;
    virtual void dismiss(Context& context) = 0;
    virtual bool is_visible() const = 0;

    virtual bool has_selection() const = 0;
    virtual void select_next(Context& context) = 0;
    virtual void select_prev(Context& context) = 0;
    virtual void confirm(const base::input::Enter& enter, Context& context) = 0;

    virtual Element render_list(ControlSize size, Length max_height, Context& context) = 0;
    /// Those of that list.
    virtual std::shared_ptr<lists::ItemsHeight> items_height() const = 0;
};

/// Decides when the suggestions of a single-line input show, and takes the keys that work them. It lasts for
/// one frame.
class ListPopup {
public:
    ListPopup(const Entity<base::input::InputBaseState>& input, std::shared_ptr<SuggestionSource> source,
              ControlSize size, Context& context);
    ~ListPopup();

    bool is_shown() const { return shown_; }
    /// Adds its listeners to the field's frame, and gives the list to put into that.
    Element attach(WithDiv& frame, Context& context) const;

private:
    class Menu;

    Entity<Menu> menu_;
    ControlSize size_;
    bool shown_ = false;
};

}  // namespace quorbin::tamsi
