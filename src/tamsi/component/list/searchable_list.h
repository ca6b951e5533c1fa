#pragma once

#include "tamsi/component/controls/icon.h"
#include "tamsi/component/list/list_state.h"

namespace quorbin::tamsi::lists {

/// A row of a list of choices. The check mark keeps its room while it is not shown.
class SearchableListItemElement : public WithDiv, public Sizable {
public:
    explicit SearchableListItemElement(std::size_t row) : WithDiv({"searchable-list-item", row}) {}

    /// Where the keyboard is.
    QUORBIN_BUILDER(selected, (bool selected), self.selected_ = selected)
    /// Whether it is the present choice.
    QUORBIN_BUILDER(checked, (bool checked), self.checked_ = checked)
    QUORBIN_BUILDER(disabled, (bool disabled = true), self.disabled_ = disabled)
    QUORBIN_BUILDER(check_icon, (Icon icon), self.check_icon_ = std::move(icon))

    Element render(Context& context);

private:
    Icon check_icon_ = IconName::Check;
    bool selected_ = false;
    bool checked_ = false;
    bool disabled_ = false;
};

/// Lists texts to choose one of. A query marks its matches, and hides nothing.
class SearchableListAdapter final : public ListDelegate {
public:
    explicit SearchableListAdapter(std::vector<SharedString> items) : items(std::move(items)) {}

    const std::vector<SharedString> items;
    /// Every row with the same text is checked.
    std::optional<std::size_t> chosen;
    ControlSize size;
    bool highlight_query = false;
    /// In place of a small tray.
    std::function<Element(Context&)> empty_view;
    Handler<std::size_t> on_confirm;
    Handler<> on_cancel;

    std::size_t item_count(std::size_t) const override { return items.size(); }
    Element render_item(IndexPath index, bool selected, Context& context) override;
    Element render_empty(Context& context) override;
    SharedString accessible_label(IndexPath index) const override { return items[index.row]; }
    Task<> perform_search(std::string_view query, Context& context) override;
    /// These call the handlers once the list's update has ended.
    void confirm(IndexPath index, bool secondary, Context& context) override;
    void cancel(Context& context) override;

private:
    std::string query_;
};

}  // namespace quorbin::tamsi::lists
