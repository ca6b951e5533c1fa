#include "tamsi/component/dialog/button_props.h"

#include "platform/ui.h"
#include "tamsi/base/actions.h"
#include "tamsi/component/controls/button.h"
#include "tamsi/component/translation.h"

namespace quorbin::tamsi {
namespace {

/// Dispatches from an invisible focus target inside the button, since a click leaves the focus where it is.
struct DialogButton {
    Button button;
    ElementId anchor_key;
    AnyAction action;

    Element render(Context& context) {
        const FocusHandle anchor = context.keyed_state<FocusHandle>(anchor_key, FocusHandle::create);
        return std::move(button)
            .child(div().absolute().size(0_px).track_focus(anchor))
            .on_click(
                [anchor, action = action](Context& context) { context.dispatch_action(action, anchor); });
    }
};

}  // namespace

void DialogButtonProps::merge(const DialogButtonProps& other) {
    auto take = [&](auto field) {
        if (other.*field)
            this->*field = other.*field;
    };
    take(&DialogButtonProps::ok_variant);
    take(&DialogButtonProps::cancel_variant);
    take(&DialogButtonProps::ok_text);
    take(&DialogButtonProps::cancel_text);
    take(&DialogButtonProps::on_ok);
    take(&DialogButtonProps::on_cancel);
    take(&DialogButtonProps::on_close);
    take(&DialogButtonProps::show_cancel);
}

Element DialogButtonProps::render_ok() const {
    return DialogButton{Button("ok")
                            .label(ok_text.value_or(SharedString(translate("Dialog.ok"))))
                            .with_variant(ok_variant.value_or(ButtonVariant::Primary)),
                        "dialog-ok-anchor", base::Confirm{}};
}

Element DialogButtonProps::render_cancel() const {
    return DialogButton{Button("cancel")
                            .label(cancel_text.value_or(SharedString(translate("Dialog.cancel"))))
                            .with_variant(cancel_variant.value_or(ButtonVariant::Default)),
                        "dialog-cancel-anchor", base::Cancel{}};
}

}  // namespace quorbin::tamsi
