#pragma once

#include "platform/input/action.h"
#include "platform/input/key_context.h"
#include "platform/input/keystroke.h"

#include <cstdint>
#include <vector>

namespace quorbin {

struct KeyBinding {
    /// `{"cmd-c", Copy{}, "Input"}`. The texts are the program's own: one that cannot be read is a mistake.
    KeyBinding(std::string_view keystroke, AnyAction action, std::string_view context = {},
               os::System system = os::current_system);

    Keystroke keystroke;
    AnyAction action;
    KeyContextPredicate predicate;
};

class Keymap {
public:
    void add(std::vector<KeyBinding> bindings);

    /// In the order they were added.
    std::span<const KeyBinding> bindings() const { return bindings_; }
    /// Goes up with every change of the bindings, so that what was worked out from them can tell it is stale.
    uint64_t version() const { return version_; }

    /// The actions to try for a key press: the deepest context first, and among equals the one bound last. A
    /// `NoAction` ends the list.
    std::vector<AnyAction> actions_for(const Keystroke& pressed, KeyContextPath path) const;

    /// Every binding of `action`, in the order they were added.
    std::vector<KeyBinding> bindings_for(const AnyAction& action) const;
    /// Those of them that apply in `path` and are tried first for their key.
    std::vector<KeyBinding> bindings_for(const AnyAction& action, KeyContextPath path) const;

private:
    std::vector<KeyBinding> bindings_;
    uint64_t version_ = 0;
};

}  // namespace quorbin
