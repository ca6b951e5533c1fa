/*
 * Holds the default keystrokes of the input and binds them to actions. One table serves all
 * systems; a second is chosen by system and appended to it. `init` registers the action types and
 * then turns the joined table for the running system into bindings in the "Input" context. What an
 * action does is decided elsewhere, by whoever listens for it; here it is only named and given its
 * fields.
 */
#include "tamsi/base/input/commands/key_bindings.h"

#include "platform/window/app.h"
#include "tamsi/base/actions.h"
#include "tamsi/base/input/actions.h"

namespace quorbin::tamsi::base::input {

namespace {

// A keystroke listed here must not appear in either system table, since the tables are joined
// without a check for duplicates. The three Enter entries are one action type with different
// fields: `shift` asks for a line break even where Enter submits, and `secondary` for none. Shift
// with Backspace or Delete acts like the bare key, so a Shift still held from typing capitals does
// not disable it.
std::vector<InputKey> shared_keys() {
    return {
        {"backspace", Backspace{}},
        {"shift-backspace", Backspace{}},
        {"delete", Delete{}},
        {"shift-delete", Delete{}},
        {"enter", Enter{}},
        {"shift-enter", Enter{.shift = true}},
        {"cmd-enter", Enter{.secondary = true}},
        {"escape", Escape{}},
        {"up", MoveUp{}},
        {"down", MoveDown{}},
        {"left", MoveLeft{}},
        {"right", MoveRight{}},
        {"pageup", MovePageUp{}},
        {"pagedown", MovePageDown{}},
        {"home", MoveHome{}},
        {"end", MoveEnd{}},
        {"shift-up", SelectUp{}},
        {"shift-down", SelectDown{}},
        {"shift-left", SelectLeft{}},
        {"shift-right", SelectRight{}},
        {"shift-pageup", SelectPageUp{}},
        {"shift-pagedown", SelectPageDown{}},
        {"shift-home", SelectToStartOfLine{}},
        {"shift-end", SelectToEndOfLine{}},
        {"tab", IndentInline{}},
        {"shift-tab", OutdentInline{}},
        {"cmd-]", Indent{}},
        {"cmd-[", Outdent{}},
        {"cmd-a", SelectAll{}},
        {"cmd-c", Copy{}},
        {"cmd-x", Cut{}},
        {"cmd-v", Paste{}},
        {"cmd-z", Undo{}},
        {"cmd-shift-z", Redo{}},
        {"cmd-.", ToggleCodeActions{}},
        {"cmd-f", Search{}},
        {"cmd-shift-f", Replace{}},
    };
}

// Several keystrokes may lead to one action, as `ctrl-a` and `cmd-left` both do to `MoveHome`.
// `ctrl-backspace` deletes a single character here but a whole word in the Linux table, so it
// cannot move to the shared one.
std::vector<InputKey> macos_keys() {
    return {
        {"ctrl-h", Backspace{}},
        {"ctrl-backspace", Backspace{}},
        {"cmd-backspace", DeleteToBeginningOfLine{}},
        {"cmd-delete", DeleteToEndOfLine{}},
        {"ctrl-k", DeleteToEndOfLine{}},
        {"alt-backspace", DeleteToPreviousWordStart{}},
        {"alt-delete", DeleteToNextWordEnd{}},
        {"ctrl-b", MoveLeft{}},
        {"ctrl-f", MoveRight{}},
        {"ctrl-a", MoveHome{}},
        {"cmd-left", MoveHome{}},
        {"ctrl-e", MoveEnd{}},
        {"cmd-right", MoveEnd{}},
        {"cmd-up", MoveToStart{}},
        {"cmd-down", MoveToEnd{}},
        {"alt-left", MoveToPreviousWord{}},
        {"alt-right", MoveToNextWord{}},
        {"ctrl-shift-a", SelectToStartOfLine{}},
        {"cmd-shift-left", SelectToStartOfLine{}},
        {"ctrl-shift-e", SelectToEndOfLine{}},
        {"cmd-shift-right", SelectToEndOfLine{}},
        {"cmd-shift-up", SelectToStart{}},
        {"cmd-shift-down", SelectToEnd{}},
        {"alt-shift-left", SelectToPreviousWordStart{}},
        {"alt-shift-right", SelectToNextWordEnd{}},
        {"cmd-alt-up", AddCursorAbove{}},
        {"cmd-alt-down", AddCursorBelow{}},
        {"ctrl-cmd-space", ShowCharacterPalette{}},
    };
}

// Used for every system other than macOS, not for Linux alone. A key added here therefore reaches
// those as well.
std::vector<InputKey> linux_keys() {
    return {
        {"ctrl-shift-backspace", DeleteToBeginningOfLine{}},
        {"ctrl-shift-delete", DeleteToEndOfLine{}},
        {"ctrl-backspace", DeleteToPreviousWordStart{}},
        {"ctrl-delete", DeleteToNextWordEnd{}},
        {"ctrl-home", MoveToStart{}},
        {"ctrl-end", MoveToEnd{}},
        {"ctrl-left", MoveToPreviousWord{}},
        {"ctrl-right", MoveToNextWord{}},
        {"ctrl-shift-home", SelectToStart{}},
        {"ctrl-shift-end", SelectToEnd{}},
        {"ctrl-shift-left", SelectToPreviousWordStart{}},
        {"ctrl-shift-right", SelectToNextWordEnd{}},
        {"alt-shift-up", AddCursorAbove{}},
        {"alt-shift-down", AddCursorBelow{}},
    };
}

}  // namespace

// The chosen table is a temporary, so its actions are moved rather than copied. The shared keys
// come first in the result.
std::vector<InputKey> default_keys(os::System system) {
    auto keys = shared_keys();
    std::ranges::move(system == os::System::MacOS ? macos_keys() : linux_keys(), std::back_inserter(keys));
    return keys;
}

// The list of types is kept by hand and is wider than the key tables: `ShowHover` and
// `LearnSpelling`, for example, are registered without a default key. A new action has to be added
// here even if a table already names it.
void init() {
    register_actions<Backspace, Delete, DeleteToBeginningOfLine, DeleteToEndOfLine, DeleteToPreviousWordStart,
                     DeleteToNextWordEnd, Enter, Escape, MoveUp, MoveDown, MoveLeft, MoveRight, MoveHome,
                     MoveEnd, MovePageUp, MovePageDown, MoveToStart, MoveToEnd, MoveToPreviousWord,
                     MoveToNextWord, MoveToStartOfLine, MoveToEndOfLine, SelectAll, SelectToStart,
                     SelectToEnd, SelectToStartOfLine, SelectToEndOfLine, SelectToPreviousWordStart,
                     SelectToNextWordEnd, Copy, Cut, Paste, Undo, Redo, Indent, Outdent, IndentInline,
                     OutdentInline, AddCursorAbove, AddCursorBelow, Search, Replace, ShowCompletions,
                     ShowHover, GoToDefinition, ToggleCodeActions, ActivateToken, ShowCharacterPalette,
                     CorrectSpelling, LearnSpelling>();

    std::vector<KeyBinding> bindings;
    // The returned vector lives until the loop ends, so its actions can be moved out. The
    // keystrokes are views of string literals and stay valid after it.
    for (auto& [keystroke, action] : default_keys(os::current_system))
        bindings.emplace_back(keystroke, std::move(action), "Input");
    app().bind_keys(std::move(bindings));
}

}  // namespace quorbin::tamsi::base::input
