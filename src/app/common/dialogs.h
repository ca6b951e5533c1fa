#pragma once

#include "platform/element/element.h"
#include "platform/entity/handler.h"

#include <functional>

namespace quorbin::application {

struct ConfirmPrompt {
    SharedString title;
    SharedString message;
    SharedString ok_label;
    /// Gives the confirming button the danger look.
    bool destructive = false;
};

/// Asks whether to go ahead, and returns at once. `action` runs if the user confirms.
void confirm(ConfirmPrompt prompt, Context& context, Handler<> action);

struct TextPrompt {
    SharedString title;
    std::string initial_text;
    SharedString placeholder;
    SharedString ok_label;
};

/// Gets the text exactly as typed. False keeps the prompt open, to be corrected.
using TextAction = std::function<bool(std::string, Context&)>;

/// Asks for a line of text, and returns at once. The initial text is selected, so typing replaces it.
void prompt_text(TextPrompt prompt, Context& context, TextAction action);

/// A labelled setting of a form, with its control at the end of the row.
Element form_row(SharedString label, SharedString description, Element control);

struct DialogActions {
    /// The buttons get the ids "<id>-cancel" and "<id>-ok".
    std::string_view id;
    SharedString ok_label;
    bool enabled = true;
    /// Shown above the buttons.
    std::optional<SharedString> error;
};

/// The bottom of a form dialog. Cancel closes the dialog; after the other button that is up to `action`.
Element dialog_actions(const DialogActions& actions, Handler<> action);

}  // namespace quorbin::application
