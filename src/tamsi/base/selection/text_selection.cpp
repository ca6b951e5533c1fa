/*
 * Hands out scope identifiers, tracks the scope being painted, and forwards the public selection
 * calls to the state of the window. The current scope is a global that a marker element swaps in
 * while its content paints. Most calls only look for an existing state; observing creates one if
 * need be. Calls that clear or select everything go through `change`, so that clear hooks and
 * content key lookups follow once the state is no longer being updated.
 */
#include "tamsi/base/selection/text_selection.h"

#include "platform/entity/global.h"
#include "support/verify.h"
#include "tamsi/base/selection/window_selection.h"

#include <atomic>
#include <cstdint>
#include <limits>

namespace quorbin::tamsi::base {

namespace {

using State = WindowSelectionState;

// Outside any marker this holds the default, which is the window's own scope.
struct CurrentScope {
    TextSelectionScopeId id;
};

/// Participants register as they are painted, so that is the only phase that it takes part in.
class TextSelectionScopeMarker final : public ElementWrapper {
public:
    TextSelectionScopeMarker(TextSelectionScopeId scope, Element content)
        : scope_(scope), content_(std::move(content)) {}

    void paint(Bounds bounds, Context& context) override {
        // Putting the outer scope back lets markers nest: if scope 2 is drawn inside scope 1, what
        // scope 1 paints afterwards registers with 1 again.
        const auto outer = std::exchange(global_mut<CurrentScope>().id, scope_);
        ElementWrapper::paint(bounds, context);
        global_mut<CurrentScope>().id = outer;
    }

private:
    // The content is moved out, so it can be built only once.
    Element build(Context&) override { return std::move(content_); }

    TextSelectionScopeId scope_;
    Element content_;
};

}  // namespace

TextSelectionScopeId TextSelectionScopeId::create() {
    // Zero is the window's own scope, which a counter that wrapped round would hand out again.
    static std::atomic<std::uint64_t> next_number = 1;
    std::uint64_t number = next_number.load(std::memory_order_relaxed);
    // A failed exchange loads the current value into `number`, so the limit is tested again before
    // each try. If two threads both read 5, one gets 5 and the other goes round with 6. Relaxed
    // order is enough, as only the number itself must be unique.
    do {
        if (number == std::numeric_limits<std::uint64_t>::max())
            panic("text selection scope identifiers exhausted");
    } while (!next_number.compare_exchange_weak(number, number + 1, std::memory_order_relaxed));
    TextSelectionScopeId id;
    id.number_ = number;
    return id;
}

TextSelectionScopeId current_text_selection_scope() {
    return global<CurrentScope>().id;
}

Element text_selection_scope(TextSelectionScopeId scope, Element content) {
    return TextSelectionScopeMarker(scope, std::move(content));
}

std::string TextSelection::selected_text(Context& context) {
    const auto state = State::existing(context);
    // Without a state there is no selection, and asking for its text does not create one.
    return state ? state->selected_text() : "";
}

void TextSelection::clear(Context& context) {
    State::change(State::existing(context), [](State& state) { state.clear_state(); });
}

void TextSelection::end(Context& context) {
    State::existing(context).weak().update(&State::end);
}

bool TextSelection::is_selectable_at(Point position, Context& context) {
    const auto state = State::existing(context);
    return state && state->is_selectable_at(position, context);
}

std::optional<TouchSelectionSnapshot> TextSelection::touch_selection(Context& context) {
    const auto state = State::existing(context);
    return state ? state->touch_selection() : std::nullopt;
}

Subscription TextSelection::observe_touch_selection(Context& context, std::function<void()> on_change) {
    // The observer holds the state, which no layer does before the first frame.
    const auto state = State::acquire(context);
    return observe(state, [state, on_change = std::move(on_change)] { on_change(); });
}

void TextSelection::select_all(Context& context) {
    State::change(State::existing(context), [](State& state) { state.select_all(); });
}

void TextSelection::close_edit_menu(Context& context) {
    State::existing(context).weak().update(&State::set_menu_shown, false);
}

void TextSelection::register_touch_ui(Bounds bounds, Context& context) {
    State::existing(context).weak().update(&State::register_touch_ui, bounds);
}

}  // namespace quorbin::tamsi::base
