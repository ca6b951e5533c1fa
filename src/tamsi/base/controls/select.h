#pragma once

#include "platform/element/div.h"
#include "platform/input/focus.h"

namespace quorbin::tamsi::base {

/// The keys, focus and accessibility of a control that opens a list of choices. The trigger and the list are
/// its children, and whether the list is open is up to its owner.
class Select : public WithDiv {
public:
    static void init();

    explicit Select(ElementId id);

    QUORBIN_BUILDER(open, (bool open), self.behavior_.open = open)
    QUORBIN_BUILDER(disabled, (bool disabled), self.behavior_.disabled = disabled)
    /// That of the trigger.
    QUORBIN_BUILDER(focus_handle, (FocusHandle handle), self.behavior_.trigger = std::move(handle))
    QUORBIN_BUILDER(content_focus_handle, (FocusHandle handle), self.behavior_.content = std::move(handle))
    /// Asks the owner to open or to close the list.
    QUORBIN_BUILDER(on_open_change, (Handler<bool> handler),
                    self.behavior_.on_open_change = std::move(handler))
    /// Called before the owner is asked to close it.
    QUORBIN_BUILDER(on_close, (Handler<> handler), self.behavior_.on_close = std::move(handler))
    /// Enter or Space while the list is open.
    QUORBIN_BUILDER(on_confirm, (Handler<> handler), self.behavior_.on_confirm = std::move(handler))

    Element render(Context& context);

private:
    struct Behavior {
        void enter_list(Context& context) const;
        void close(Context& context) const;

        bool open = false;
        bool disabled = false;
        FocusHandle trigger;
        FocusHandle content;
        Handler<bool> on_open_change;
        Handler<> on_close;
        Handler<> on_confirm;
    };

    Behavior behavior_;
};

}  // namespace quorbin::tamsi::base
