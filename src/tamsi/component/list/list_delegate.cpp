/*
 * Gives a list without items its default look: a large, faint inbox icon in the middle, which a
 * delegate can override.
 */
#include "tamsi/component/list/list_delegate.h"

#include "platform/element/div.h"
#include "tamsi/component/controls/icon.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::tamsi::lists {

Element ListDelegate::render_empty(Context&) {
    return h_flex()
        .size_full()
        .justify_center()
        .text_color(theme().colors.muted_foreground.opacity(0.6f))
        .child(Icon(IconName::Inbox).size(3_rem));
}

}  // namespace quorbin::tamsi::lists
