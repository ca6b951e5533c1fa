#pragma once

#include "tamsi/component/dialog/dialog.h"

namespace quorbin::tamsi {

/// A dialog that needs an answer: a title and a description over OK and perhaps Cancel, unless it is given a
/// footer of its own. A press beside it does nothing.
class AlertDialog : public Dialog {
public:
    AlertDialog();

    QUORBIN_BUILDER(icon, (Element icon), self.icon_ = std::move(icon))
    QUORBIN_BUILDER(description, (DialogText description), self.description_ = std::move(description))

    QUORBIN_BUILDER(ok_text, (SharedString text), self.options_.buttons.ok_text = std::move(text))
    QUORBIN_BUILDER(ok_variant, (ButtonVariant variant), self.options_.buttons.ok_variant = variant)
    QUORBIN_BUILDER(show_cancel, (bool shown = true), self.options_.buttons.show_cancel = shown)
    QUORBIN_BUILDER(cancel_text, (SharedString text), self.options_.buttons.cancel_text = std::move(text))
    QUORBIN_BUILDER(cancel_variant, (ButtonVariant variant), self.options_.buttons.cancel_variant = variant)

    Dialog build_surface() &&;

private:
    Element heading();

    Element icon_;
    DialogText description_;
};

}  // namespace quorbin::tamsi
