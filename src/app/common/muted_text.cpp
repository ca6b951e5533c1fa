/*
 * Puts the text in a styled box that the caller can still add to.
 */
#include "app/common/muted_text.h"

#include "tamsi/component/theme/theme.h"

namespace quorbin::application {

Div muted_text(SharedString text) {
    return div().text_xs().text_color(tamsi::theme().colors.muted_foreground).child(std::move(text));
}

}  // namespace quorbin::application
