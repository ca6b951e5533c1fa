#pragma once

#include "platform/element/element.h"
#include "platform/input/action.h"
#include "platform/input/focus.h"
#include "platform/input/keystroke.h"
#include "platform/layout/style.h"

namespace quorbin::tamsi {

/// A keyboard shortcut, in a small key cap.
class Kbd : public WithStyle {
public:
    explicit Kbd(Keystroke keystroke) : keystroke_(std::move(keystroke)) {}

    /// The key that dispatches `action` in `key_context`, or without one from where the focus is.
    static std::optional<Kbd> binding_for_action(const AnyAction& action, std::string_view key_context,
                                                 const Context& context);
    /// The same as if `focus` had the focus.
    static std::optional<Kbd> binding_for_action_in(const AnyAction& action, const FocusHandle& focus,
                                                    const Context& context);

    /// "Ctrl+Shift+P", or on a Mac "⇧⌘P".
    static std::string format(const Keystroke& keystroke, os::System system = os::current_system);

    /// Shown in place of the keys.
    QUORBIN_BUILDER(label, (std::string text), self.label_ = std::move(text))
    /// Without the cap it is only text.
    QUORBIN_BUILDER(boxed, (bool boxed), self.boxed_ = boxed)
    QUORBIN_BUILDER(outlined, (bool outlined = true), self.outlined_ = outlined)

    const Keystroke& keystroke() const { return keystroke_; }

    Element render(Context& context);

private:
    Keystroke keystroke_;
    std::optional<std::string> label_;
    bool boxed_ = true;
    bool outlined_ = false;
};

}  // namespace quorbin::tamsi
