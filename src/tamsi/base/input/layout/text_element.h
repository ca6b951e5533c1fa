#pragma once

#include "tamsi/base/input/layout/frame_extras.h"

namespace quorbin::tamsi::base::input {

struct PrepaintState;

/// Lays out and paints the text of an input with all that is drawn around it, but for the scrollbar. It takes
/// its font from the inherited text style and its colours from `InputDisplay::resolved_editor_style`.
class TextElement final : public ElementNode {
public:
    explicit TextElement(Entity<InputBaseState> state,
                         std::unique_ptr<FrameExtras> extras = std::make_unique<FrameExtras>());
    TextElement(TextElement&&) noexcept;
    ~TextElement() override;

    LayoutId request_layout(Context& context) override;
    void prepaint(Bounds bounds, Context& context) override;
    void paint(Bounds bounds, Context& context) override;

private:
    Entity<InputBaseState> state_;
    std::unique_ptr<FrameExtras> extras_;
    std::unique_ptr<PrepaintState> frame_;
    size_t rows_requested_ = 1;
};

}  // namespace quorbin::tamsi::base::input
