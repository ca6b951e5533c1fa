/*
 * Adds a childless label node to the accessibility tree for a piece of text.
 */
#include "platform/element/label_node.h"

#include "platform/element/interactivity.h"
#include "platform/window/accessibility.h"
#include "platform/window/context.h"

namespace quorbin {

void add_label_node(const SharedString& text, Bounds bounds, Context& context) {
    if (context.accessibility_active() && !text.empty()) {
        // The text has no element id, so its role and unscaled bounds supply one; only the
        // reported bounds are scaled.
        context.with_accessibility_node({.id = accessibility_id_at(bounds, Role::Label, context),
                                         .role = Role::Label,
                                         .bounds = bounds * context.scale_factor(),
                                         .label = text.str()},
                                        [] {});
    }
}

}  // namespace quorbin
