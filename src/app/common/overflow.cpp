#include "app/common/overflow.h"

#include "platform/window/context.h"

#include <algorithm>
#include <numeric>

namespace quorbin::application {

struct Overflow::Widths {
    /// A question that the view's last rendering asked, and the answer it got.
    struct Question {
        std::size_t count;
        float reserved;
        std::size_t answer;
    };

    float container = 0;
    /// The width of the box that the toolbar was drawn in when its own width was measured, as the rendering
    /// of that frame saw it; none before a measure.
    std::optional<float> container_root;
    /// The width of that box, and the toolbar's width taken from it, that the last rendering's questions
    /// were answered for; the toolbar's own once this frame has measured it.
    float asked_root = 0;
    float asked_container = 0;
    std::vector<float> fixed;
    std::vector<float> optional;
    float button = 0;
    std::vector<Question> asked;
    /// Whether a frame has measured since the last question, which makes the next one part of a new
    /// rendering.
    bool measured = false;

    float& slot(WidthSlot slot) {
        using enum WidthSlot::Kind;
        if (slot.kind == Container || slot.kind == Button)
            return slot.kind == Container ? container : button;
        std::vector<float>& items = slot.kind == Fixed ? fixed : optional;
        items.resize(std::max(items.size(), slot.index + 1));
        return items[slot.index];
    }
};

Overflow::Overflow() : widths_(std::make_shared<Widths>()) {}

Div Overflow::measure(Div box, WidthSlot slot, AnyWeakEntity view) const {
    return std::move(box).on_prepaint([this_overflow = *this, slot,
                                       view = std::move(view)](Bounds bounds, Context& context) {
        Widths& widths = *this_overflow.widths_;
        widths.measured = true;
        bool changed = std::exchange(widths.slot(slot), bounds.width()) != bounds.width();
        // The items are measured before the toolbar around them, against the width the answers were given
        // for.
        if (slot.kind == WidthSlot::Kind::Container) {
            widths.container_root = widths.asked_root;
            changed = std::exchange(widths.asked_container, bounds.width()) != bounds.width() || changed;
        }
        if (!changed)
            return;
        // Only what `shown` answers makes the view depend on the widths. A width that changes no answer,
        // as the caret's place does with each key, needs no rendering and so no further frame.
        const bool answers_change = std::ranges::any_of(widths.asked, [&](const Widths::Question& question) {
            return this_overflow.fitting(question.count, question.reserved, widths.asked_container) !=
                   question.answer;
        });
        if (answers_change)
            context.on_next_frame([view] { view.notify(); });
    });
}

std::size_t Overflow::shown(std::size_t count, float reserved, const Context& context) const {
    Widths& widths = *widths_;
    if (std::exchange(widths.measured, false))
        widths.asked.clear();
    widths.asked_root = context.root_size().width;
    widths.asked_container = widths.container;
    if (widths.container_root)
        widths.asked_container =
            std::max(widths.container + widths.asked_root - *widths.container_root, 0.0f);
    const std::size_t answer = fitting(count, reserved, widths.asked_container);
    widths.asked.push_back({count, reserved, answer});
    return answer;
}

std::size_t Overflow::fitting(std::size_t count, float reserved, float container) const {
    auto sum = [](std::span<const float> widths) {
        return std::accumulate(widths.begin(), widths.end(), 0.0f);
    };
    const float available = container - reserved - sum(widths_->fixed);
    const auto measured = std::span(widths_->optional).first(std::min(count, widths_->optional.size()));
    if (sum(measured) <= available)
        return count;

    std::size_t fitting = 0;
    for (float used = widths_->button; fitting < measured.size() && (used += measured[fitting]) <= available;)
        ++fitting;
    return fitting + (count - measured.size());
}

Element offstage(Elements items) {
    if (items.empty())
        return {};
    return div().absolute().size(0_px).overflow_hidden().invisible().flex_row().children(
        items, [](Element& item) { return Element(h_flex().flex_none().child(std::move(item))); });
}

}  // namespace quorbin::application
