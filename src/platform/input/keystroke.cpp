/*
 * Converts keystrokes between their written form and modifier flags plus a key, and decides
 * whether a press triggers a binding. Parsing strips one modifier after another from the front
 * until a single key is left, then puts that key in lower case, so comparisons can be exact.
 * Writing and reading have to use the same system, because "cmd" names a different flag on a Mac
 * than elsewhere.
 */
#include "platform/input/keystroke.h"

#include <algorithm>

namespace quorbin {
namespace {

// Points into `modifiers`, so that the caller can both test and set the flag; null means the name
// is unknown.
bool* find_modifier(Modifiers& modifiers, std::string_view name, os::System system) {
    if (name == "ctrl")
        return &modifiers.control;
    if (name == "alt")
        return &modifiers.alt;
    if (name == "shift")
        return &modifiers.shift;
    if (name == "fn")
        return &modifiers.function;
    if (name == "super")
        return &modifiers.platform;
    if (name == "cmd" || name == "secondary")
        return system == os::System::MacOS ? &modifiers.platform : &modifiers.control;
    return nullptr;
}

bool is_letter_between(std::string_view key, char first, char last) {
    return key.size() == 1 && key[0] >= first && key[0] <= last;
}

/// Names are made of several ASCII characters; any other key is the character it types.
bool is_named(std::string_view key) {
    return key.size() > 1 && std::ranges::all_of(key, [](unsigned char byte) { return byte < 0x80; });
}

constexpr char case_distance = 'a' - 'A';

}  // namespace

Result<Keystroke> Keystroke::parse(std::string_view source, os::System system) {
    Keystroke keystroke;
    std::string_view rest = source;
    // The search starts at 1 because the key itself may be "-".
    for (std::size_t dash; (dash = rest.find('-', 1)) != std::string_view::npos;
         rest.remove_prefix(dash + 1)) {
        const std::string_view name = rest.substr(0, dash);
        bool* held = find_modifier(keystroke.modifiers, name, system);
        if (!held)
            return fail("\"{}\" is not a modifier, in the keystroke \"{}\"", name, source);
        // The check is on the flag, not the word: away from a Mac, "ctrl-cmd-v" sets `control`
        // twice and fails here.
        if (std::exchange(*held, true))
            return fail("the keystroke \"{}\" names one modifier key twice", source);
    }
    // "ctrl-" leaves nothing and "ctrl--a" leaves "-a", so both fail, while "cmd--" leaves "-",
    // which is a valid key.
    if (rest.empty() || (rest.size() > 1 && (rest.front() == '-' || rest.contains(' '))))
        return fail("the keystroke \"{}\" does not end in one key", source);

    keystroke.key = rest;
    // Has to run before the loop below lowers the letter. "N" gives Shift and "n", but "Enter"
    // only becomes "enter", since a name is longer than one character.
    keystroke.modifiers.shift |= is_letter_between(rest, 'A', 'Z');
    for (char& character : keystroke.key) {
        if (character >= 'A' && character <= 'Z')
            character += case_distance;
    }
    return keystroke;
}

std::string Keystroke::unparse(os::System system) const {
    std::string source;
    if (modifiers.function)
        source += "fn-";
    if (modifiers.control)
        source += "ctrl-";
    if (modifiers.alt)
        source += "alt-";
    if (modifiers.platform)
        source += system == os::System::MacOS ? "cmd-" : "super-";
    if (modifiers.shift)
        source += "shift-";
    return source + key;
}

bool Keystroke::matches(const Keystroke& binding) const {
    if (*this == binding)
        return true;
    // For Ctrl+Shift+= the shifted key is "+", and without Shift the modifiers equal those of
    // "ctrl-+". A binding that itself asks for Shift can't match this way.
    Modifiers unshifted = modifiers;
    unshifted.shift = false;
    return !shifted_key.empty() && shifted_key == binding.key && unshifted == binding.modifiers;
}

Keystroke Keystroke::with_simulated_text() const {
    Keystroke typed = *this;
    // True when anything besides Shift is held: Shift alone counts 1 against 1 and passes,
    // Ctrl+Shift counts 2 against 1 and returns without text.
    if (!text.empty() || modifiers.count() > int{modifiers.shift})
        return typed;
    if (key == "space")
        typed.text = " ";
    else if (modifiers.shift && is_letter_between(key, 'a', 'z'))
        typed.text = static_cast<char>(key[0] - case_distance);
    else if (!is_named(key))
        typed.text = key;
    return typed;
}

}  // namespace quorbin
