#pragma once

#include "tamsi/base/overlay/dialog.h"
#include "tamsi/component/controls/button_variant.h"

namespace quorbin::tamsi {

/// Answers whether the dialog may close. Made from any callable that takes `(click, context)`, `(context)` or
/// `()`.
struct DialogGuard {
    DialogGuard() = default;
    template <typename F>
        requires(!std::same_as<F, DialogGuard> && detail::TakesSomeOf<F, const ClickEvent>)
    DialogGuard(F f)
        : call([f = std::move(f)](const ClickEvent& click, Context& context) mutable -> bool {
              return detail::call_with_some(f, context, click);
          }) {}

    explicit operator bool() const { return call != nullptr; }

    base::Dialog::Guard call;
};

/// What OK and Cancel look like and do.
struct DialogButtonProps {
    /// `Primary` and `Default` if unset.
    std::optional<ButtonVariant> ok_variant;
    std::optional<ButtonVariant> cancel_variant;
    /// Translated texts if unset.
    std::optional<SharedString> ok_text;
    std::optional<SharedString> cancel_text;
    /// Without one the dialog closes.
    DialogGuard on_ok;
    DialogGuard on_cancel;
    /// After either has closed it.
    Handler<ClickEvent> on_close;
    std::optional<bool> show_cancel;

    /// Takes over what `other` sets.
    void merge(const DialogButtonProps& other);

    /// Buttons that confirm and cancel the dialog they lie in, wherever the focus is.
    Element render_ok() const;
    Element render_cancel() const;
};

}  // namespace quorbin::tamsi
