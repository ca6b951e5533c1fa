#include "tamsi/component/dialog/alert_dialog.h"

namespace quorbin::tamsi {

AlertDialog::AlertDialog() {
    is_alert_ = true;
    options_.close_button = false;
}

Dialog AlertDialog::build_surface() && {
    description_text_ = description_.plain_text;
    if (icon_ || title_.element || description_.element)
        header_ = heading();
    if (!footer_) {
        const DialogButtonProps& buttons = options_.buttons;
        footer_ = DialogFooter()
                      .child(buttons.show_cancel.value_or(false) ? buttons.render_cancel() : Element())
                      .child(buttons.render_ok());
    }
    return std::move(*this);
}

Element AlertDialog::heading() {
    Div texts = quorbin::v_flex().flex_1().min_w(0_px).gap(0.25_rem);
    if (title_.element)
        texts.child(DialogTitle().child(std::exchange(title_.element, {})));
    if (description_.element)
        texts.child(DialogDescription().child(std::move(description_.element)));
    return DialogHeader().child(
        div().flex_row_dir().items_start().gap(0.5_rem).child(std::move(icon_)).child(std::move(texts)));
}

}  // namespace quorbin::tamsi
