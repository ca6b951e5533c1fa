#pragma once

#include "tamsi/base/controls/switch.h"
#include "tamsi/base/text/text.h"
#include "tamsi/component/control_size.h"
#include "tamsi/component/tooltip/managed_tooltip.h"

namespace quorbin::tamsi {

/// A thumb that slides along a track, and a label. Its owner keeps the value.
class Switch : public base::Switch, public Sizable, public WithTooltip {
public:
    explicit Switch(ElementId id) : base::Switch(id) {}

    using WithTooltip::tooltip;

    QUORBIN_BUILDER(label, (base::text::Text text), self.label_ = std::move(text))
    QUORBIN_BUILDER(label_after_track, (bool after), self.label_after_track_ = after)
    /// Of the track while it is on.
    QUORBIN_BUILDER(color, (Hsla color), self.color_ = color)
    QUORBIN_BUILDER(focus_ring, (bool shown), self.focus_ring_ = shown)
    /// Gets the value that a click asks for.
    QUORBIN_BUILDER(on_click, (Handler<bool> handler), self.on_click_ = std::move(handler))

    Element render(Context& context);

private:
    float track_height() const;
    Element track(Context& context);

    base::text::Text label_;
    bool label_after_track_ = true;
    std::optional<Hsla> color_;
    bool focus_ring_ = true;
    Handler<bool> on_click_;
};

}  // namespace quorbin::tamsi
