#pragma once

#include "os/system.h"
#include "support/result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quorbin {

/// The modifier keys that are held. AltGr is not among them: it only selects a character.
struct Modifiers {
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool platform = false;  ///< Command on a Mac, the logo key elsewhere.
    bool function = false;

    /// Only the modifier of ordinary shortcuts: Command on a Mac, Ctrl elsewhere.
    static constexpr Modifiers secondary_key() {
        return os::is_macos ? Modifiers{.platform = true} : Modifiers{.control = true};
    }

    /// Whether the modifier of ordinary shortcuts is held.
    constexpr bool secondary() const { return os::is_macos ? platform : control; }
    constexpr bool modified() const { return count() > 0; }
    constexpr int count() const { return control + alt + shift + platform + function; }

    bool operator==(const Modifiers&) const = default;
};

/// A key with its modifiers, either as the user pressed it or as a binding asks for it.
struct Keystroke {
    Modifiers modifiers;
    /// A character in lower case ("a", "/", "é"), or a name: "space", "enter", "tab", "escape", "backspace",
    /// "delete", "insert", "left", "right", "up", "down", "home", "end", "pageup", "pagedown", "menu",
    /// "back", "forward", "f1" to "f35".
    std::string key;
    /// What the press types when nothing handles it. Empty for shortcuts and for named keys other than
    /// "space".
    std::string text;
    /// The digit or punctuation that Shift made of the key: "+" for Shift and "=". Otherwise empty.
    std::string shifted_key;

    /// Reads modifiers and a key joined by "-", in any order: "cmd-shift-n", "alt-left", "cmd--".
    /// The modifiers are "ctrl", "alt", "shift", "fn", "super", and "cmd" (or "secondary"), which is Command
    /// on a Mac and Ctrl elsewhere, so that one table serves both. Naming a key twice is an error:
    /// "ctrl-cmd-v" has no meaning on Linux. A capital letter implies Shift.
    static Result<Keystroke> parse(std::string_view source, os::System system = os::current_system);

    /// The text that `parse` reads back as this keystroke.
    std::string unparse(os::System system = os::current_system) const;

    /// Whether this press triggers `binding`. Ctrl+Shift+= triggers both "ctrl-shift-=" and "ctrl-+".
    bool matches(const Keystroke& binding) const;

    /// This keystroke with the `text` that a keyboard would give it, for presses that are made up.
    Keystroke with_simulated_text() const;

    /// Compares the key and the modifiers only.
    bool operator==(const Keystroke& other) const { return modifiers == other.modifiers && key == other.key; }
};

}  // namespace quorbin
