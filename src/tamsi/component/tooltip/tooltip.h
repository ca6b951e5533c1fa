#pragma once

#include "platform/element/element.h"
#include "tamsi/base/text/text.h"
#include "tamsi/component/controls/kbd.h"

#include <functional>

namespace quorbin::tamsi {

/// The action whose keys a tooltip shows.
struct ActionHint {
    AnyAction action;
    /// Where to look its binding up. If empty, from where the focus is.
    std::string key_context;
};

/// The surface of a tooltip: its content, and perhaps a shortcut. `Tooltip("Save").build()` is what a custom
/// tooltip builder gives.
class Tooltip : public WithStyle {
public:
    using ContentBuilder = std::function<Element(Context&)>;

    explicit Tooltip(base::text::Text text);
    /// For anything but a text. `content` is called on every render.
    explicit Tooltip(ContentBuilder content) : content_(std::move(content)) {}

    /// Wins over `action`.
    QUORBIN_BUILDER(key_binding, (std::optional<Kbd> keys), self.key_binding_ = std::move(keys))
    QUORBIN_BUILDER(action, (std::optional<ActionHint> hint), self.action_ = std::move(hint))

    AnyView build() const;
    Element render(Context& context);

private:
    ContentBuilder content_;
    std::optional<Kbd> key_binding_;
    std::optional<ActionHint> action_;
};

}  // namespace quorbin::tamsi
