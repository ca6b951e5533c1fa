#pragma once

#include "support/range.h"
#include "tamsi/base/input/buffer/edit_shift.h"

#include <span>
#include <string_view>

namespace quorbin {
class AnyAction;
}

namespace quorbin::tamsi::base::input {

class InputBaseState;

/// What tells the three kinds of input apart. Editing code reaches the language features only through these
/// hooks, which do nothing but in `EditorMode`.
class InputModeKind {
public:
    virtual ~InputModeKind() = default;

    virtual bool is_multi_line() const { return true; }
    virtual bool is_code_editor() const { return false; }

    /// The user typed `text` over `replaced`, or deleted a character, and then `text` is empty.
    virtual void on_text_typed(InputBaseState&, Range /*replaced*/, std::string_view /*text*/) {}
    /// Moves the kind's own annotations through one batch of edits.
    virtual void adjust_annotations_batch(InputBaseState&, std::span<const EditShift>) {}
    /// Asks the providers anew for what covers the whole text.
    virtual void refresh_language_features(InputBaseState&) {}
    /// Drops their results and requests.
    virtual void reset_language_features(InputBaseState&) {}

    /// Offers Enter, Escape, MoveUp or MoveDown to an open menu. Returns whether it took the action.
    virtual bool handle_context_menu_action(InputBaseState&, const AnyAction&) { return false; }
    /// Closes the menus and the hover, and cancels their requests. Returns whether a hover was shown.
    virtual bool hide_context_menu(InputBaseState&) { return false; }
    /// These two return whether a suggestion was shown.
    virtual bool clear_inline_completion(InputBaseState&) { return false; }
    virtual bool accept_inline_completion(InputBaseState&) { return false; }
};

class InputMode final : public InputModeKind {
public:
    bool is_multi_line() const override { return false; }
};

class TextareaMode final : public InputModeKind {};

}  // namespace quorbin::tamsi::base::input
