/*
 * Describes an input to assistive technology and carries out what that asks of it.
 * `describe_input` writes role, labels and switches to the root element, has `expose_text` add the
 * content where that is wanted, and registers `take_focus` and `set_value` as listeners. These run
 * later, on the state as it is by then, so they check it for themselves.
 */
#include "tamsi/base/input/view/accessibility.h"

#include "platform/element/div.h"
#include "platform/window/context.h"
#include "tamsi/base/accessible_text.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/input/view/interaction.h"

namespace quorbin::tamsi::base::input {

namespace {

// Multi-line text may have up to 1,048,576 bytes, that size included; a single line passes at any
// length.
bool is_within_limit(const InputBaseState& state) {
    constexpr size_t max_value_size = 1 << 20;
    return !state.is_multi_line() || state.text().size() <= max_value_size;
}

void take_focus(InputBaseState& state) {
    if (!state.disabled())
        state.focus();
}

void set_value(InputBaseState& state, const AccessibilityRequest& request) {
    if (!request.value || !state.is_editable() || !is_within_limit(state))
        return;
    // `check_editable` keeps its default of true, and `EditKind::Other` makes this an undo step
    // that merges with none.
    state.change_text(TextReplacement::whole(*request.value),
                      {.caret = ChangeOptions::Caret::DocumentStart, .edit = {.kind = EditKind::Other}});
    // `DocumentStart` left the caret at the start; a single line has it at the end, as when it
    // starts over.
    if (!state.is_multi_line())
        move_to_with_affinity(state, state.text().size());
}

void expose_text(Div& root, const InputBaseState& state, float scale_factor) {
    const auto& active = state.selections().active();
    const TextSelectionEnds selection{active.anchor(), active.head()};
    const ElementId owner{"input", state.entity_id()};
    std::optional<A11yTextRuns> runs;
    if (is_within_limit(state)) {
        const auto measure = [&](Range range) {
            const auto bounds = laid_out_bounds(state, range);
            return bounds ? std::optional(*bounds * scale_factor) : std::nullopt;
        };
        auto value = state.value();
        // Only a single line is measured; multi-line text gets an empty `Measure`. The runs are
        // captured before `value` is moved into the element.
        runs = A11yTextRuns::capture(owner, value, selection,
                                     state.is_multi_line() ? A11yTextRuns::Measure() : measure);
        root.aria_value(std::move(value));
    } else {
        // Works from the rope, so that a text over the limit is not copied into one string; no
        // value is set then.
        runs = A11yTextRuns::capture_excerpt(owner, state.text(), selection);
    }
    if (runs)
        std::move(*runs).push(root);
}

}  // namespace

void describe_input(Div& root, const InputBaseState& state, Context& context) {
    const auto& description = state.interaction().accessibility;
    if (!description || !context.accessibility_active())
        return;
    root.role(description->role.value_or(state.is_multi_line() ? Role::MultilineTextInput : Role::TextInput));
    auto& node = root.interactivity().accessibility();
    node.label = description->label.view();
    node.placeholder = description->placeholder.view();
    node.author_id = description->accessibility_id.view();
    node.expanded = description->expanded;
    node.disabled = state.disabled();
    node.read_only = state.read_only();

    // `expose_text` reads the plain value, not the bullets, so masked text has to be held back
    // here.
    if (description->expose_value && !state.settings.masked)
        expose_text(root, state, context.scale_factor());
    root.on_accessibility_action(AccessibilityAction::Focus, context.listener(&state, take_focus));
    if (state.is_editable() && is_within_limit(state))
        root.on_accessibility_action(AccessibilityAction::SetValue, context.listener(&state, set_value));
}

}  // namespace quorbin::tamsi::base::input
