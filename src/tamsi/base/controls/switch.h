#pragma once

#include "tamsi/base/controls/control.h"

namespace quorbin::tamsi::base {

/// A box that behaves as an on/off switch. Its owner keeps the value.
class Switch : public Control {
public:
    explicit Switch(ElementId id) : Control(id) {}

    QUORBIN_BUILDER(checked, (bool checked), self.checked_ = checked)
    QUORBIN_BUILDER(checked_style, (const StyleFields& style), self.checked_style_.refine(style))
    /// Gets the value that a click asks for.
    QUORBIN_BUILDER(on_change, (Handler<bool, ClickEvent> handler), self.on_change_ = std::move(handler))

    Element render(Context& context);

protected:
    bool checked_ = false;

private:
    Style checked_style_;
    Handler<bool, ClickEvent> on_change_;
};

/// A box inside a switch that has a style for each of its states.
class SwitchPart : public WithDiv {
public:
    QUORBIN_BUILDER(checked, (bool checked), self.checked_ = checked)
    QUORBIN_BUILDER(checked_style, (const StyleFields& style), self.checked_style_.refine(style))
    QUORBIN_BUILDER(disabled, (bool disabled = true), self.disabled_ = disabled)
    QUORBIN_BUILDER(disabled_style, (const StyleFields& style), self.disabled_style_.refine(style))

    Element render(Context& context);

private:
    bool checked_ = false;
    bool disabled_ = false;
    Style checked_style_;
    Style disabled_style_;
};

struct SwitchTrack : SwitchPart {
    explicit SwitchTrack(ElementId track) { id(track); }
};

struct SwitchThumb : SwitchPart {
    explicit SwitchThumb(bool is_on) { checked(is_on); }
};

}  // namespace quorbin::tamsi::base
