#pragma once

#include "platform/element/div.h"
#include "platform/input/focus.h"
#include "tamsi/base/selection/text_selection.h"

namespace quorbin::tamsi {

enum class SheetPlacement : std::uint8_t { Top, Bottom, Left, Right };

/// With left and right exchanged where the layout runs from right to left.
SheetPlacement in_reading_direction(SheetPlacement placement);

/// A panel at an edge of the window, with a header, children that scroll, and perhaps a footer.
class Sheet : public WithStyle, public WithChildren {
public:
    QUORBIN_BUILDER(title, (Element title), self.title_ = std::move(title))
    QUORBIN_BUILDER(footer, (Element footer), self.footer_ = std::move(footer))
    /// How far it reaches from its edge.
    QUORBIN_BUILDER(size, (Length size), self.size_ = size)
    /// Whether it dims and blocks the rest of the window, and whether a press there closes it.
    QUORBIN_BUILDER(overlay, (bool shown), self.overlay_ = shown)
    QUORBIN_BUILDER(overlay_closable, (bool closable), self.overlay_closable_ = closable)
    QUORBIN_BUILDER(accessibility_label, (std::string label), self.label_ = std::move(label))
    QUORBIN_BUILDER(on_close, (Handler<ClickEvent> handler), self.on_close_ = std::move(handler))

    // The window's sheet layer sets these.
    QUORBIN_BUILDER(placement, (SheetPlacement placement), self.placement_ = placement)
    QUORBIN_BUILDER(focus_handle, (FocusHandle handle), self.focus_ = std::move(handle))
    QUORBIN_BUILDER(selection_scope, (base::TextSelectionScopeId scope), self.selection_scope_ = scope)

    /// The margin that keeps a box as large as the window clear of the panel.
    Style margin_to_clear() const;

    Element render(Context& context);

private:
    Div panel(Context& context);
    Style attachment() const;

    Element title_;
    Element footer_;
    Length size_ = 350_px;
    bool overlay_ = true;
    bool overlay_closable_ = true;
    std::string label_;
    Handler<ClickEvent> on_close_;
    SheetPlacement placement_ = SheetPlacement::Right;
    FocusHandle focus_;
    base::TextSelectionScopeId selection_scope_;
};

}  // namespace quorbin::tamsi
