#pragma once

#include "tamsi/component/controls/button.h"

namespace quorbin::tamsi {

/// Buttons joined into one control. What it is told about their look holds for all of them.
class ButtonGroup : public WithStyle, public WithButtonVariant {
public:
    explicit ButtonGroup(ElementId id) : id_(id) {}

    QUORBIN_BUILDER(child, (Button button), self.buttons_.push_back(std::move(button)))
    QUORBIN_BUILDER(with_size, (ControlSize size), self.size_ = size)
    QUORBIN_BUILDER(vertical, (bool vertical = true), self.vertical_ = vertical)
    QUORBIN_BUILDER(compact, (bool compact = true), self.compact_ = compact)
    QUORBIN_BUILDER(disabled, (bool disabled = true), self.disabled_ = disabled)
    /// A click then adds its button to the selection or takes it out, in place of selecting it alone.
    QUORBIN_BUILDER(multiple, (bool multiple = true), self.multiple_ = multiple)
    /// Gets the positions that a click would leave selected. It replaces the buttons' own handlers.
    QUORBIN_BUILDER(on_click, (Handler<std::vector<std::size_t>> handler),
                    self.on_click_ = std::move(handler))

    Element render(Context& context);

private:
    void join(Button& button, std::size_t position) const;
    std::vector<std::size_t> selection_after_click(std::size_t position) const;

    ElementId id_;
    std::vector<Button> buttons_;
    std::optional<ControlSize> size_;
    bool vertical_ = false;
    bool compact_ = false;
    bool disabled_ = false;
    bool multiple_ = false;
    Handler<std::vector<std::size_t>> on_click_;
};

}  // namespace quorbin::tamsi
