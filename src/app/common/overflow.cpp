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
        if (std::exchange(widths.slot(slot), bounds.width()) == bounds.width())
            return;
        // Only what `shown` answers makes the view depend on the widths. A width that changes no answer,
        // as the caret's place does with each key, needs no rendering and so no further frame.
        const bool answers_change = std::ranges::any_of(widths.asked, [&](const Widths::Question& question) {
            return this_overflow.fitting(question.count, question.reserved) != question.answer;
        });
        if (answers_change)
            context.on_next_frame([view] { view.notify(); });
    });
}

std::size_t Overflow::shown(std::size_t count, float reserved) const {
    if (std::exchange(widths_->measured, false))
        widths_->asked.clear();
    const std::size_t answer = fitting(count, reserved);
    widths_->asked.push_back({count, reserved, answer});
    return answer;
}

std::size_t Overflow::fitting(std::size_t count, float reserved) const {
    auto sum = [](std::span<const float> widths) {
        return std::accumulate(widths.begin(), widths.end(), 0.0f);
    };
    const float available = widths_->container - reserved - sum(widths_->fixed);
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
