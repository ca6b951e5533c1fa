/*
 * Connects the input's actions to the functions that carry them out. Constant tables pair an
 * action type with a function, grouped by what an input must be able to do to offer them.
 * `add_command_listeners` picks the groups that suit the state and registers a listener for each
 * entry. When an action arrives, the listener runs the function on the input and, if the outcome
 * is Propagate, lets the action travel on. An action whose group was left out is not listened for
 * here at all.
 */
#include "tamsi/base/input/commands/listeners.h"

#include "platform/element/interactivity.h"
#include "platform/window/context.h"
#include "platform/window/host_window.h"
#include "tamsi/base/actions.h"
#include "tamsi/base/input/actions.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/commands/clipboard.h"
#include "tamsi/base/input/commands/cursors.h"
#include "tamsi/base/input/commands/editing.h"
#include "tamsi/base/input/commands/motion.h"
#include "tamsi/base/input/features/code_actions.h"
#include "tamsi/base/input/features/completion.h"
#include "tamsi/base/input/features/definitions.h"
#include "tamsi/base/input/features/hover.h"
#include "tamsi/base/input/features/search.h"
#include "tamsi/base/input/state.h"

namespace quorbin::tamsi::base::input {

namespace {

// Holds a plain function pointer rather than a closure, so the tables own nothing and a listener
// can copy `run` freely.
struct Command {
    TypeId action;
    Outcome (*run)(InputBaseState& state, const AnyAction& action);
};

/// Answers `A` by `run(state, args...)` or `run(state, action)`. It is handled unless `run` says otherwise.
template <Action A, auto run, auto... args>
Command on() {
    // The lambda captures nothing, as `A`, `run` and `args` are template parameters; that is what
    // lets it convert to the function pointer in `Command`.
    return {type_id<A>(), [](InputBaseState& state, const AnyAction& action) {
                const auto call = [&] {
                    // An action without fields has nothing to pass, so the fixed arguments are
                    // used: `MoveLeft` becomes `move_all_cursors(state, Motion::Left)`. An action
                    // with fields, such as `Enter`, is passed itself and `args` is ignored. The
                    // dereference relies on the entry being run only for actions of type `A`,
                    // under whose id it is registered.
                    if constexpr (std::is_empty_v<A>)
                        return run(state, args...);
                    else
                        return run(state, *action.as<A>());
                };
                // The return type of `run` decides at compile time. `delete_forward` returns
                // nothing, so its key is always handled; `copy` returns an outcome, which is kept.
                if constexpr (std::is_void_v<decltype(call())>)
                    return call(), Outcome::Handled;
                else
                    return call();
            }};
}

// With nothing left to undo or redo, the action goes on to whatever surrounds the input.
Outcome replay(InputBaseState& state, HistoryDirection direction) {
    return state.replay_history(direction) ? Outcome::Handled : Outcome::Propagate;
}

Outcome start_search(InputBaseState& state, SearchMode mode) {
    return open_search(state, mode) ? Outcome::Handled : Outcome::Propagate;
}

// `CorrectSpelling` carries its replacement, so this takes the action and unpacks it for the
// function that wants only the text.
void correct(InputBaseState& state, const CorrectSpelling& action) {
    correct_spelling(state, action.replacement);
}

void show_character_palette(InputBaseState& state) {
    state.window().update([](Context& context) { context.host_window().show_character_palette(); });
}

// Offered to every input, read-only ones included. The vertical motions are kept out, since they
// are meant for inputs with more than one line.
const Command common_commands[] = {
    on<MoveLeft, move_all_cursors, Motion::Left>(),
    on<MoveRight, move_all_cursors, Motion::Right>(),
    on<MoveToPreviousWord, move_all_cursors, Motion::WordLeft>(),
    on<MoveToNextWord, move_all_cursors, Motion::WordRight>(),
    on<MoveHome, move_all_cursors, Motion::LineStart>(),
    on<MoveEnd, move_all_cursors, Motion::LineEnd>(),
    on<MoveToStart, move_all_cursors, Motion::TextStart>(),
    on<MoveToEnd, move_all_cursors, Motion::TextEnd>(),
    on<SelectLeft, select_all_cursors_to, Motion::Left>(),
    on<SelectRight, select_all_cursors_to, Motion::Right>(),
    on<SelectToPreviousWordStart, select_all_cursors_to, Motion::WordLeft>(),
    on<SelectToNextWordEnd, select_all_cursors_to, Motion::WordRight>(),
    on<SelectToStartOfLine, select_all_cursors_to, Motion::LineStart>(),
    on<SelectToEndOfLine, select_all_cursors_to, Motion::LineEnd>(),
    on<SelectToStart, select_all_cursors_to, Motion::TextStart>(),
    on<SelectToEnd, select_all_cursors_to, Motion::TextEnd>(),
    on<SelectAll, select_all>(),
    on<Copy, copy>(),
    on<Search, start_search, SearchMode::Find>(),
    on<Replace, start_search, SearchMode::Replace>(),
    on<ShowCharacterPalette, show_character_palette>(),
};

// Left out for a read-only input. `Escape` is among them, so there it passes by this input's
// listeners.
const Command editing_commands[] = {
    on<Backspace, backspace>(),
    on<Delete, delete_forward>(),
    on<DeleteToBeginningOfLine, delete_to_beginning_of_line>(),
    on<DeleteToEndOfLine, delete_to_end_of_line>(),
    on<DeleteToPreviousWordStart, delete_previous_word>(),
    on<DeleteToNextWordEnd, delete_next_word>(),
    on<Enter, enter>(),
    on<Escape, escape>(),
    on<Cut, cut>(),
    on<Paste, paste>(),
    on<Undo, replay, HistoryDirection::Undo>(),
    on<Redo, replay, HistoryDirection::Redo>(),
    on<CorrectSpelling, correct>(),
    on<LearnSpelling, learn_spelling>(),
};

// Left out for a single-line input, where the arrow and page keys stay free for the elements
// around it. The numbers are row steps: -1 adds a caret above, 1 below.
const Command multi_line_commands[] = {
    on<MoveUp, move_all_cursors, Motion::Up>(),
    on<MoveDown, move_all_cursors, Motion::Down>(),
    on<MovePageUp, move_all_cursors, Motion::PageUp>(),
    on<MovePageDown, move_all_cursors, Motion::PageDown>(),
    on<SelectUp, select_all_cursors_to, Motion::Up>(),
    on<SelectDown, select_all_cursors_to, Motion::Down>(),
    on<SelectPageUp, select_all_cursors_to, Motion::PageUp>(),
    on<SelectPageDown, select_all_cursors_to, Motion::PageDown>(),
    on<AddCursorAbove, add_cursor_vertical, -1>(),
    on<AddCursorBelow, add_cursor_vertical, 1>(),
};

// Needs an input that is both multi-line and editable; elsewhere Tab is not taken. Even when
// registered, these may still propagate, as in an auto-growing text area.
const Command indentation_commands[] = {
    on<IndentInline, indent_inline>(),
    on<OutdentInline, indent_block, IndentDirection::Outdent>(),
    on<Indent, indent_block, IndentDirection::Indent>(),
    on<Outdent, indent_block, IndentDirection::Outdent>(),
};

const Command code_editor_commands[] = {
    on<ToggleCodeActions, show_code_actions>(),
    on<ShowCompletions, show_completions>(),
    on<ShowHover, show_hover>(),
    on<GoToDefinition, go_to_definition_at_cursor>(),
};

}  // namespace

// The state is consulted once, while the listeners are added. If the input later becomes read-only
// or changes its kind, the set stays as it was until listeners are added anew.
void add_command_listeners(Interactivity& root, const InputBaseState& state) {
    const auto listen_to = [&](std::span<const Command> commands) {
        for (const auto& command : commands) {
            // The listener outlives this loop, so it copies the function pointer, and it holds the
            // input weakly so as not to keep it alive.
            root.on_action(
                command.action, DispatchPhase::Bubble,
                [input = weak_from(&state), run = command.run](const AnyAction& action, Context& context) {
                    if (input.update(run, action) == Outcome::Propagate)
                        context.propagate();
                });
        }
    };

    listen_to(common_commands);
    if (state.is_editable())
        listen_to(editing_commands);
    if (state.is_multi_line())
        listen_to(multi_line_commands);
    if (state.is_multi_line() && state.is_editable())
        listen_to(indentation_commands);
    if (state.is_code_editor())
        listen_to(code_editor_commands);
}

}  // namespace quorbin::tamsi::base::input
