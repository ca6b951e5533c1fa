/*
 * Builds short question dialogs and the parts that form dialogs are made of. `confirm` and
 * `prompt_text` hand the alert dialog a builder that owns all it uses, since the call returns
 * before the user answers; the answer arrives through the handler of the OK button. `form_row` and
 * `dialog_actions` open nothing and return elements for the caller to place.
 */
#include "app/common/dialogs.h"

#include "platform/ui.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/component/input/input.h"
#include "tamsi/component/window/window_ext.h"

#include <fmt/format.h>

namespace quorbin::application {
namespace {

namespace input = tamsi::base::input;
using tamsi::AlertDialog;
using tamsi::Button;
using tamsi::theme;

// Shared by all form rows, so that their controls line up.
constexpr Length control_width = 240_px;

}  // namespace

void confirm(ConfirmPrompt prompt, Context& context, Handler<> action) {
    tamsi::open_alert_dialog(
        context, [prompt = std::move(prompt), action = std::move(action)](AlertDialog& alert, Context&) {
            alert.title(prompt.title)
                .description(prompt.message)
                .show_cancel()
                .ok_text(prompt.ok_label)
                .on_ok([action](Context& context) {
                    // The captures are const in the builder, so the button gets a copy of `action`
                    // and the builder can run again.
                    action(context);
                    return true;
                });
            if (prompt.destructive)
                alert.ok_variant(tamsi::ButtonVariant::Danger);
        });
}

void prompt_text(TextPrompt prompt, Context& context, TextAction action) {
    const auto field =
        input::make_input(context, {.placeholder = prompt.placeholder, .default_value = prompt.initial_text});
    field.update(&input::select_all);
    // Copies of the guard share one action, and with it any state the action keeps. The text is
    // read when the guard runs, not when the dialog opens.
    const tamsi::DialogGuard submit = [field, action = std::make_shared<TextAction>(std::move(action))](
                                          Context& context) { return (*action)(field->value(), context); };
    tamsi::open_alert_dialog(context,
                             [prompt = std::move(prompt), field, submit](AlertDialog& alert, Context&) {
                                 alert.title(prompt.title)
                                     .description(tamsi::Input(field))
                                     .show_cancel()
                                     .ok_text(prompt.ok_label)
                                     .on_ok(submit);
                             });
    // Comes last, so that the field has the focus whatever opening the dialog did to it.
    field.update(&input::InputBaseState::focus);
}

Element form_row(SharedString label, SharedString description, Element control) {
    // The label's column takes what the control leaves, and its zero minimum lets long text wrap
    // instead of pushing the control out. With a rem of 16 px, a row of 600 px leaves it 600 - 240
    // - 16 = 344 px.
    return h_flex()
        .flex_row_dir()
        .w_full()
        .gap(1_rem)
        .py(0.5_rem)
        .border_b()
        .border_color(theme().colors.border.opacity(0.5f))
        .child(v_flex()
                   .flex_1()
                   .min_w(0_px)
                   .child(div().text_sm().child(std::move(label)))
                   .child(div()
                              .text_xs()
                              .text_color(theme().colors.muted_foreground)
                              .child(std::move(description))))
        .child(div().flex_row_dir().flex_none().w(control_width).justify_end().child(std::move(control)));
}

Element dialog_actions(const DialogActions& actions, Handler<> action) {
    Div column = v_flex().gap(0.5_rem).pt(0.25_rem);
    // Adds to `column` in place; without an error the footer is its one child.
    if (actions.error)
        column.child(div().text_sm().text_color(theme().colors.danger_background).child(*actions.error));
    return std::move(column).child(
        tamsi::DialogFooter()
            .child(
                Button(fmt::format("{}-cancel", actions.id)).label("Cancel").on_click(&tamsi::close_dialog))
            .child(Button(fmt::format("{}-ok", actions.id))
                       .primary()
                       .label(actions.ok_label)
                       .disabled(!actions.enabled)
                       .on_click(std::move(action))));
}

}  // namespace quorbin::application
