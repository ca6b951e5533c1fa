#pragma once

#include "tamsi/base/input/features/editor_extras.h"
#include "tamsi/component/input/overlays/caret_menu.h"

namespace quorbin::tamsi {

/// The completions that an editor holds, as they come, beside the documentation of the selected one.
class CompletionMenu final : public CaretMenu {
public:
    explicit CompletionMenu(const Entity<base::input::InputBaseState>& editor);

    std::size_t item_count(std::size_t) const override { return items_.size(); }
    Element render_item(base::IndexPath index, bool selected, Context& context) override;
    SharedString accessible_label(base::IndexPath index) const override { return items_[index.row].label; }

private:
    void choose(base::input::InputBaseState& editor, std::size_t row) const override;
    void dismiss(base::input::InputBaseState& editor) const override;
    std::size_t widest_row() const override;
    Div render_panels(const Entity<lists::ListState>& list, float x, Context& context) const override;

    std::vector<base::input::lsp::CompletionItem> items_;
    /// The word that is being completed, and where it starts.
    std::string query_;
    std::size_t anchor_ = 0;
    base::input::CompletionHighlighter highlight_;
    float width_ = 0;
};

/// Those of `ranges` that lie on whole characters of `label`, in order, and joined where they touch.
std::vector<Range> retained_highlight_ranges(std::string_view label, std::vector<Range> ranges);

}  // namespace quorbin::tamsi
