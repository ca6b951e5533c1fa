#pragma once

#include "tamsi/base/controls/control.h"

namespace quorbin::tamsi::base {

enum class CheckboxState : std::uint8_t { Unchecked, Checked, Indeterminate };

/// Gives a checkbox and its indicator their state, and a style for each state that is marked.
class WithCheckState {
public:
    QUORBIN_BUILDER(state, (CheckboxState state), self.state_ = state)
    QUORBIN_BUILDER(checked_style, (const StyleFields& style), self.checked_style_.refine(style))
    QUORBIN_BUILDER(indeterminate_style, (const StyleFields& style), self.indeterminate_style_.refine(style))

protected:
    void apply_state_style(Div& box) const;

    CheckboxState state_ = CheckboxState::Unchecked;

private:
    Style checked_style_;
    Style indeterminate_style_;
};

/// A box that behaves as a checkbox. Its owner keeps the state.
class Checkbox : public Control, public WithCheckState {
public:
    explicit Checkbox(ElementId id) : Control(id) {}

    /// Gets the state that a click asks for: an indeterminate box becomes checked.
    QUORBIN_BUILDER(on_change, (Handler<CheckboxState, ClickEvent> handler),
                    self.on_change_ = std::move(handler))

    Element render(Context& context);

private:
    Handler<CheckboxState, ClickEvent> on_change_;
};

/// The part of a checkbox that holds the mark.
class CheckboxIndicator : public WithDiv, public WithCheckState {
public:
    QUORBIN_BUILDER(disabled, (bool disabled = true), self.disabled_ = disabled)
    QUORBIN_BUILDER(disabled_style, (const StyleFields& style), self.disabled_style_.refine(style))

    Element render(Context& context);

private:
    bool disabled_ = false;
    Style disabled_style_;
};

}  // namespace quorbin::tamsi::base
