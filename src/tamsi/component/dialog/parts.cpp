#include "tamsi/component/dialog/parts.h"

#include "tamsi/component/theme/theme.h"

namespace quorbin::tamsi {

DialogHeader::DialogHeader() {
    v_flex().gap(0.5_rem);
}

DialogFooter::DialogFooter() {
    flex_row_dir()
        .items_center()
        .justify_end()
        .gap(0.5_rem)
        .line_height(quorbin::relative(1.25f))
        .rounded_b(theme().radius_lg);
}

DialogContent::DialogContent() {
    v_flex().w_full().flex_1().rounded(theme().radius_lg);
}

DialogTitle::DialogTitle() {
    font_weight(FontWeight::Semibold).text_base().line_height(quorbin::relative(1.25f));
}

DialogDescription::DialogDescription() {
    text_sm().text_color(theme().colors.muted_foreground);
}

}  // namespace quorbin::tamsi
