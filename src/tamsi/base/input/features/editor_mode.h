/*
 * Declares the kind of input that owns the state of the language features and answers the input's
 * hooks with them. Readers get that state through `extras()`, while the feature functions change
 * it through the free `extras_of`.
 */
#pragma once

#include "tamsi/base/input/features/editor_extras.h"
#include "tamsi/base/input/kind.h"

namespace quorbin::tamsi::base::input {

/// The code editor: a multi-line input with a gutter and language features.
class EditorMode final : public InputModeKind {
public:
    const EditorExtras* extras() const override { return &extras_; }

    void on_text_typed(InputBaseState& state, std::string_view text) override;
    void adjust_annotations_batch(InputBaseState& state, std::span<const EditShift> edits) override;
    void refresh_language_features(InputBaseState& state) override;
    void reset_language_features(InputBaseState& state) override;

    bool handle_action_for_context_menu(InputBaseState& state, const AnyAction& action) override;
    bool hide_context_menu(InputBaseState& state) override;
    bool clear_inline_completion(InputBaseState& state) override;
    bool accept_inline_completion(InputBaseState& state) override;

    void on_mouse_move(InputBaseState& state, size_t offset, const MouseMoveEvent& event) override;
    void on_hover_definition(InputBaseState& state, size_t offset) override;
    bool on_click(InputBaseState& state, size_t offset, const MouseDownEvent& event) override;
    void clear_hover_state(InputBaseState& state) override;

private:
    // Only the overload that gives write access needs this; the const one goes through `extras()`.
    friend EditorExtras& extras_of(InputBaseState& state);

    // Closes both menus and cancels the request for either, but leaves the hover popover alone.
    void close_menus(InputBaseState& state);

    EditorExtras extras_;
};

}  // namespace quorbin::tamsi::base::input
