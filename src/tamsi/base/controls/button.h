#pragma once

#include "tamsi/base/controls/control.h"

namespace quorbin::tamsi::base {

/// A box that behaves as a button and centres its children. It has no look of its own.
class Button : public Control {
public:
    explicit Button(ElementId id);

    /// Replaces an earlier handler.
    QUORBIN_BUILDER(on_click, (Handler<ClickEvent> handler), self.on_click_ = std::move(handler))
    QUORBIN_BUILDER(selected, (bool selected = true), self.selected_ = selected)
    QUORBIN_BUILDER(selected_style, (const StyleFields& style), self.selected_style_.refine(style))
    /// One that is not never takes the focus.
    QUORBIN_BUILDER(focusable, (bool focusable), self.focusable_ = focusable)

    // A disabled button shows none of these.
    QUORBIN_BUILDER(hover, (const StyleFields& style), self.add_pointer_style(StyleState::Hover, {}, style))
    QUORBIN_BUILDER(active, (const StyleFields& style), self.add_pointer_style(StyleState::Active, {}, style))
    QUORBIN_BUILDER(group_hover, (ElementId group, const StyleFields& style),
                    self.add_pointer_style(StyleState::GroupHover, group, style))
    QUORBIN_BUILDER(group_active, (ElementId group, const StyleFields& style),
                    self.add_pointer_style(StyleState::GroupActive, group, style))

    bool is_selected() const { return selected_; }

    Element render(Context& context);

protected:
    void add_pointer_style(StyleState state, ElementId group, const StyleFields& style);

    Handler<ClickEvent> on_click_;
    bool selected_ = false;

private:
    struct PointerStyle {
        StyleState state;
        ElementId group;
        StyleFields style;
    };

    Style selected_style_;
    std::vector<PointerStyle> pointer_styles_;
    bool focusable_ = true;
};

}  // namespace quorbin::tamsi::base
