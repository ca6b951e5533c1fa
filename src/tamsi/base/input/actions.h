/*
 * Defines the actions that keys and menus send to a text input. Most carry no data and come from a
 * macro; `Enter` and `CorrectSpelling` are written out because a handler needs their fields. The
 * types are told apart by namespace, and other components bind some of them too.
 */
#pragma once

#include "platform/input/action.h"
#include "support/shared_string.h"

namespace quorbin::tamsi::base::input {

QUORBIN_ACTION(input, Backspace);
// Time fields bind this one as well, for both backspace and delete.
QUORBIN_ACTION(input, Delete);
QUORBIN_ACTION(input, DeleteToBeginningOfLine);
QUORBIN_ACTION(input, DeleteToEndOfLine);
QUORBIN_ACTION(input, DeleteToPreviousWordStart);
QUORBIN_ACTION(input, DeleteToNextWordEnd);
QUORBIN_ACTION(input, Escape);

// Not the `MoveUp` of `grid_layout`: the two are separate types, and a handler for one does not
// receive the other.
QUORBIN_ACTION(input, MoveUp);
QUORBIN_ACTION(input, MoveDown);
QUORBIN_ACTION(input, MoveLeft);
QUORBIN_ACTION(input, MoveRight);
QUORBIN_ACTION(input, MoveHome);
QUORBIN_ACTION(input, MoveEnd);
QUORBIN_ACTION(input, MovePageUp);
QUORBIN_ACTION(input, MovePageDown);
QUORBIN_ACTION(input, MoveToStart);
QUORBIN_ACTION(input, MoveToEnd);
QUORBIN_ACTION(input, MoveToPreviousWord);
QUORBIN_ACTION(input, MoveToNextWord);
QUORBIN_ACTION(input, MoveToStartOfLine);
QUORBIN_ACTION(input, MoveToEndOfLine);

QUORBIN_ACTION(input, SelectAll);
QUORBIN_ACTION(input, SelectToStart);
QUORBIN_ACTION(input, SelectToEnd);
QUORBIN_ACTION(input, SelectToStartOfLine);
QUORBIN_ACTION(input, SelectToEndOfLine);
QUORBIN_ACTION(input, SelectToPreviousWordStart);
QUORBIN_ACTION(input, SelectToNextWordEnd);

// The read-only bindings of "TextView" use this type and `SelectAll`, so a change to either
// reaches beyond inputs.
QUORBIN_ACTION(input, Copy);
QUORBIN_ACTION(input, Cut);
QUORBIN_ACTION(input, Paste);
QUORBIN_ACTION(input, Undo);
QUORBIN_ACTION(input, Redo);

QUORBIN_ACTION(input, Indent);
QUORBIN_ACTION(input, Outdent);
QUORBIN_ACTION(input, IndentInline);
QUORBIN_ACTION(input, OutdentInline);

QUORBIN_ACTION(input, AddCursorAbove);
QUORBIN_ACTION(input, AddCursorBelow);

QUORBIN_ACTION(input, Search);
QUORBIN_ACTION(input, Replace);

QUORBIN_ACTION(input, ShowCompletions);
QUORBIN_ACTION(input, ShowHover);
QUORBIN_ACTION(input, GoToDefinition);
QUORBIN_ACTION(input, ToggleCodeActions);

QUORBIN_ACTION(input, ActivateToken);
QUORBIN_ACTION(input, ShowCharacterPalette);

struct Enter {
    static constexpr std::string_view name = "input::Enter";

    /// With the shortcut modifier: a request to submit, never a line break.
    bool secondary = false;
    // Plays no part in `is_primary`: shift-enter still counts as primary.
    bool shift = false;

    /// Whether `action` is an Enter that confirms the highlighted item of a menu.
    static bool is_primary(const AnyAction& action);

    bool operator==(const Enter&) const = default;
};

inline bool Enter::is_primary(const AnyAction& action) {
    // The cast gives null for an action of another type, which then counts as not primary.
    // `Enter{}` gives true, and `Enter{.secondary = true}` gives false.
    const auto* enter = action.as<Enter>();
    return enter && !enter->secondary;
}

struct CorrectSpelling {
    static constexpr std::string_view name = "input::CorrectSpelling";
    static constexpr std::string_view documentation =
        "Replace the misspelled word the context menu was opened on.";

    // Travels with the action, so each suggestion in a menu can be an action of its own.
    SharedString replacement;

    bool operator==(const CorrectSpelling&) const = default;
};

// Carries no word, so the handler must itself know which one the menu was opened on.
QUORBIN_DOCUMENTED_ACTION(input, LearnSpelling, "Accept the misspelled word the context menu was opened on.");

}  // namespace quorbin::tamsi::base::input
