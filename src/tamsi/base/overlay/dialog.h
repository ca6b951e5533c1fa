#pragma once

#include "platform/element/div.h"
#include "platform/input/focus.h"
#include "platform/window/accessibility.h"

#include <functional>

namespace quorbin::tamsi::base {

enum class DialogChangeReason { TriggerPress, OverlayPress, CancelAction, ConfirmAction };

/// Whether a dialog is open, shared by the copies.
class DialogHandle {
public:
    explicit DialogHandle(bool open = false) : state_(std::make_shared<State>(State{open})) {}

    bool is_open() const { return state_->open; }
    /// Does nothing if that is how it stands.
    void set_open(bool open, DialogChangeReason reason, Context& context) const;
    void on_change(Handler<bool, DialogChangeReason> handler) const {
        state_->on_change = std::move(handler);
    }

private:
    struct State {
        bool open;
        Handler<bool, DialogChangeReason> on_change;
    };

    std::shared_ptr<State> state_;
};

/// A layer over the whole window that centres its content, keeps the focus inside, and answers Escape and
/// Enter. It only reports that it should close: `on_ok` or `on_cancel`, the change of state, `request_close`
/// and `on_close`, in that order.
class Dialog : public WithStyle, public WithChildren {
public:
    /// False keeps the dialog open.
    using Guard = std::function<bool(const ClickEvent&, Context&)>;

    QUORBIN_BUILDER(focus_handle, (FocusHandle handle), self.focus_ = std::move(handle))
    QUORBIN_BUILDER(accessibility_label, (std::string label), self.label_ = std::move(label))
    QUORBIN_BUILDER(accessibility_description, (std::string text), self.description_ = std::move(text))
    /// Its place in the window's stack of dialogs: higher ones lie above.
    QUORBIN_BUILDER(layer, (std::size_t layer), self.layer_ = layer)
    /// Keeps its state apart from that of other dialogs, also when its layer changes. The layer if unset.
    QUORBIN_BUILDER(instance, (std::size_t number), self.instance_ = number)
    /// Drawn beneath the content. Without it no press is caught.
    QUORBIN_BUILDER(overlay, (Element overlay), self.overlay_ = std::move(overlay))
    /// It must block the mouse, or presses on it count as presses on the overlay.
    QUORBIN_BUILDER(content, (Element content), self.content_ = std::move(content))
    /// Presses above this height in the window pass through.
    QUORBIN_BUILDER(overlay_top, (float top), self.overlay_top_ = top)
    QUORBIN_BUILDER(overlay_closable, (bool closable), self.overlay_closable_ = closable)
    QUORBIN_BUILDER(use_key_context, (bool use), self.use_key_context_ = use)
    QUORBIN_BUILDER(modal, (bool modal), self.modal_ = modal)
    QUORBIN_BUILDER(skip_focus_trap, (bool skip), self.skip_focus_trap_ = skip)

    /// With a handle, `open` and `on_open_change` are not used.
    QUORBIN_BUILDER(handle, (DialogHandle handle), self.closing_.handle = std::move(handle))
    QUORBIN_BUILDER(open, (bool open), self.open_ = open)
    QUORBIN_BUILDER(on_open_change, (Handler<bool, DialogChangeReason> handler),
                    self.closing_.on_open_change = std::move(handler))
    QUORBIN_BUILDER(on_ok, (Guard guard), self.closing_.on_ok = std::move(guard))
    QUORBIN_BUILDER(on_cancel, (Guard guard), self.closing_.on_cancel = std::move(guard))
    /// Gets whether the dialog was confirmed.
    QUORBIN_BUILDER(request_close, (Handler<bool> handler), self.closing_.request_close = std::move(handler))
    QUORBIN_BUILDER(on_close, (Handler<ClickEvent> handler), self.closing_.on_close = std::move(handler))

    Element render(Context& context);

protected:
    Role role_ = Role::Dialog;
    bool overlay_closable_ = true;

private:
    struct Closing {
        Guard on_ok;
        Guard on_cancel;
        std::optional<DialogHandle> handle;
        Handler<bool, DialogChangeReason> on_open_change;
        Handler<bool> request_close;
        Handler<ClickEvent> on_close;

        void run(DialogChangeReason reason, Context& context) const;
    };

    Closing closing_;
    FocusHandle focus_;
    std::string label_;
    std::string description_;
    std::size_t layer_ = 0;
    std::optional<std::size_t> instance_;
    Element overlay_;
    Element content_;
    float overlay_top_ = 0;
    bool use_key_context_ = true;
    bool modal_ = true;
    bool skip_focus_trap_ = false;
    bool open_ = true;
};

/// A dialog that needs an answer: a press beside it does not close it.
class AlertDialog : public Dialog {
public:
    AlertDialog() {
        role_ = Role::AlertDialog;
        overlay_closable_ = false;
    }
};

/// Opens a dialog when its child is pressed.
class DialogTrigger {
public:
    explicit DialogTrigger(Element child) : child_(std::move(child)) {}

    QUORBIN_BUILDER(on_open, (Handler<> handler), self.on_open_ = std::move(handler))
    QUORBIN_BUILDER(handle, (DialogHandle handle), self.handle_ = std::move(handle))

    Element render(Context& context);

private:
    Element child_;
    Handler<> on_open_;
    std::optional<DialogHandle> handle_;
};

struct DialogTitle : WithDiv {
    DialogTitle() : WithDiv("dialog-title") {}
    Element render(Context&) { return std::move(base_); }
};

struct DialogDescription : WithDiv {
    DialogDescription() : WithDiv("dialog-description") {}
    Element render(Context&) { return std::move(base_); }
};

/// A control that cancels the dialog it lies in, wherever the focus is.
class DialogClose : public WithStyle, public WithChildren {
public:
    /// Makes `button`, anything with `on_click`, the part that is clicked. Otherwise the whole control is.
    template <typename Self, typename Clickable>
    Self&& trigger(this Self&& self, Clickable button) {
        button.on_click(self.activation());
        self.trigger_ = std::move(button);
        return static_cast<Self&&>(self);
    }

    Element render(Context& context);

private:
    Handler<ClickEvent> activation() const;

    /// Marks the control's place among the elements, from when it is rendered.
    std::shared_ptr<FocusHandle> anchor_ = std::make_shared<FocusHandle>();
    Element trigger_;
};

}  // namespace quorbin::tamsi::base
