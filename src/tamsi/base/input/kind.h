#pragma once

#include "support/range.h"
#include "tamsi/base/input/buffer/edit_shift.h"

#include <span>
#include <string_view>

namespace quorbin {
class AnyAction;
struct MouseDownEvent;
struct MouseMoveEvent;
}  // namespace quorbin

namespace quorbin::tamsi::base::input {

class InputBaseState;
struct EditorExtras;

/// What tells the three kinds of input apart. Editing code reaches the language features only through these
/// hooks, which do nothing but in `EditorMode`.
class InputModeKind {
public:
    virtual ~InputModeKind() = default;

    virtual bool is_multi_line() const { return true; }
    bool is_code_editor() const { return extras() != nullptr; }
    /// Null but in a code editor.
    virtual const EditorExtras* extras() const { return nullptr; }

    /// The user typed `text`, or deleted a character, and then `text` is empty.
    virtual void on_text_typed(InputBaseState&, std::string_view /*text*/) {}
    /// Moves the kind's own annotations through one batch of edits.
    virtual void adjust_annotations_batch(InputBaseState&, std::span<const EditShift>) {}
    /// Asks the providers anew for what covers the whole text.
    virtual void refresh_language_features(InputBaseState&) {}
    /// Drops their results and requests.
    virtual void reset_language_features(InputBaseState&) {}

    /// Offers Enter, Escape, MoveUp or MoveDown to an open menu. Returns whether it took the action.
    virtual bool handle_action_for_context_menu(InputBaseState&, const AnyAction&) { return false; }
    /// Closes the menus and the hover, and cancels their requests. Returns whether a hover was shown.
    virtual bool hide_context_menu(InputBaseState&) { return false; }
    /// These two return whether a suggestion was shown.
    virtual bool clear_inline_completion(InputBaseState&) { return false; }
    virtual bool accept_inline_completion(InputBaseState&) { return false; }

    /// The pointer is over the text at `offset`.
    virtual void on_mouse_move(InputBaseState&, size_t /*offset*/, const MouseMoveEvent&) {}
    /// Looks for a definition to link the word at `offset` to.
    virtual void on_hover_definition(InputBaseState&, size_t /*offset*/) {}
    /// Returns whether the press followed a link, and is to do nothing else.
    virtual bool on_click(InputBaseState&, size_t /*offset*/, const MouseDownEvent&) { return false; }
    /// Drops the hover and the link, and cancels their requests.
    virtual void clear_hover_state(InputBaseState&) {}
};

class InputMode final : public InputModeKind {
public:
    bool is_multi_line() const override { return false; }
};

class TextareaMode final : public InputModeKind {};

}  // namespace quorbin::tamsi::base::input
