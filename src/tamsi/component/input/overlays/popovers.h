#pragma once

#include "platform/element/div.h"
#include "platform/paint/color.h"
#include "tamsi/base/input/display/diagnostics.h"
#include "tamsi/base/input/features/editor_extras.h"
#include "tamsi/base/input/state.h"

#include <optional>

namespace quorbin::tamsi {

/// Markdown with small headings, whose links open only if they lead to the web. Its text takes `text_color`
/// if one is given.
Element render_markdown(ElementId id, SharedString text, std::optional<Hsla> text_color = {});

/// The surface of a menu at the caret.
Div editor_popover(ElementId id);

// These stand above the text that they are about, or below it, and close when the pointer leaves both. They
// are empty while that text is not laid out.

Element hover_popover(const Entity<base::input::InputBaseState>& editor,
                      const base::input::HoverPopoverState& hover, Context& context);
Element diagnostic_popover(const Entity<base::input::InputBaseState>& editor,
                           const base::input::DiagnosticEntry& entry, Context& context);

}  // namespace quorbin::tamsi
