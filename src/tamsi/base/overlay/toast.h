#pragma once

#include "platform/element/div.h"
#include "platform/input/focus.h"

#include <unordered_map>

namespace quorbin::tamsi::base {

/// What a stack has measured. Its owner keeps it between frames.
struct ToastStackState {
    std::unordered_map<ElementId, float> heights;
    float width = 0;
    bool hovered = false;
    bool focused = false;

    bool is_expanded() const { return hovered || focused; }
};

/// Toasts piled up with the newest in front, which fan out into a list under the pointer or the focus.
class ToastStack : public WithDiv {
public:
    ToastStack(ElementId id, std::shared_ptr<ToastStackState> state)
        : WithDiv(id), state_(std::move(state)) {}

    /// The oldest first.
    QUORBIN_BUILDER(item, (ElementId id, Element toast), self.items_.push_back({id, std::move(toast)}))
    QUORBIN_BUILDER(focus_handle, (FocusHandle handle), self.focus_ = std::move(handle))
    /// With one of the bottom anchors it grows upwards.
    QUORBIN_BUILDER(anchor, (Anchor anchor), self.anchor_ = anchor)

    Element render(Context& context);

private:
    struct Item {
        ElementId id;
        Element element;
    };

    bool grows_upwards() const;
    Element hover_area(float collapsed_height) const;
    Element placed(Item& item, float top, std::size_t depth, Context& context) const;

    std::shared_ptr<ToastStackState> state_;
    std::vector<Item> items_;
    FocusHandle focus_;
    Anchor anchor_ = Anchor::TopRight;
};

/// The box of one toast.
class Toast : public WithDiv {
public:
    explicit Toast(ElementId id) : WithDiv(id) {}
    Element render(Context& context);
};

}  // namespace quorbin::tamsi::base
