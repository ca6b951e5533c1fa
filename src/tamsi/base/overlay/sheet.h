#pragma once

#include "platform/element/div.h"
#include "platform/input/focus.h"

namespace quorbin::tamsi::base {

/// A layer over the whole window for a side panel. It keeps the focus inside, and asks to be closed on Escape
/// or a press beside its content; closing is up to its owner.
class Sheet : public WithStyle {
public:
    static void init();

    QUORBIN_BUILDER(focus_handle, (FocusHandle handle), self.focus_ = std::move(handle))
    /// Called first, and then `on_close`.
    QUORBIN_BUILDER(request_close, (Handler<> handler), self.request_close_ = std::move(handler))
    QUORBIN_BUILDER(on_close, (Handler<ClickEvent> handler), self.on_close_ = std::move(handler))
    /// Drawn beneath the content. Without it no press is caught.
    QUORBIN_BUILDER(overlay, (Element overlay), self.overlay_ = std::move(overlay))
    QUORBIN_BUILDER(content, (Element content), self.content_ = std::move(content))
    /// Whether presses on the overlay are caught.
    QUORBIN_BUILDER(modal, (bool modal), self.modal_ = modal)
    QUORBIN_BUILDER(overlay_closable, (bool closable), self.overlay_closable_ = closable)
    /// Presses above this height in the window pass through.
    QUORBIN_BUILDER(overlay_top, (float top), self.overlay_top_ = top)

    Element render(Context& context);

private:
    FocusHandle focus_;
    Handler<> request_close_;
    Handler<ClickEvent> on_close_;
    Element overlay_;
    Element content_;
    bool modal_ = true;
    bool overlay_closable_ = true;
    float overlay_top_ = 0;
};

}  // namespace quorbin::tamsi::base
