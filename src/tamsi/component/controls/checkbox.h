#pragma once

#include "tamsi/base/controls/checkbox.h"
#include "tamsi/base/text/text.h"
#include "tamsi/component/control_size.h"
#include "tamsi/component/tooltip/managed_tooltip.h"

namespace quorbin::tamsi {

/// A box with a check mark and a label. Children go under the label. Its owner keeps the value.
class Checkbox : public base::Checkbox, public Sizable, public WithTooltip {
public:
    explicit Checkbox(ElementId id) : base::Checkbox(id) {}

    using WithTooltip::tooltip;

    QUORBIN_BUILDER(label, (base::text::Text text), self.label_ = std::move(text))
    QUORBIN_BUILDER(checked, (bool checked), self.checked_ = checked)
    /// Wins over `checked`.
    QUORBIN_BUILDER(indeterminate, (bool indeterminate = true), self.indeterminate_ = indeterminate)
    QUORBIN_BUILDER(focus_ring, (bool shown), self.focus_ring_ = shown)
    /// Gets the value that a click asks for.
    QUORBIN_BUILDER(on_click, (Handler<bool> handler), self.on_click_ = std::move(handler))

    Element render(Context& context);

private:
    Element indicator(bool has_text, Context& context);
    Element mark(Context& context);
    Element text(Elements children) const;

    base::text::Text label_;
    bool checked_ = false;
    bool indeterminate_ = false;
    bool focus_ring_ = true;
    Handler<bool> on_click_;
};

}  // namespace quorbin::tamsi
