#pragma once

#include "platform/element/div.h"
#include "platform/task/task.h"
#include "tamsi/base/overlay/positioner.h"

#include <functional>

namespace quorbin::tamsi::base {

/// A global.
struct TooltipDefaults {
    Duration show_delay = std::chrono::milliseconds(500);
    Duration hide_delay = std::chrono::milliseconds(300);
    /// Whether a tooltip slides over to a trigger nearby.
    bool slide = true;
};

struct TooltipRequest {
    /// The default one if unset.
    std::optional<Duration> delay;
    std::function<AnyView(Context&)> build;
    /// Of the trigger.
    Bounds bounds;
    float gap = 0;
    std::optional<PositionerSide> side;
};

/// How a tooltip came to be shown.
struct TooltipTransition {
    /// The trigger of the tooltip that it took over from; none for an entrance.
    std::optional<Bounds> from;
    Bounds to;
    /// Differs for each tooltip shown.
    std::size_t shown_count = 0;
};

/// The one tooltip of a window. It comes after a delay, but passes from one trigger to the next at once.
class TooltipOverlay : public View {
public:
    using Renderer = std::function<Element(AnyView, const TooltipTransition&, Context&)>;

    /// Without `render_with`, tooltips are shown in a plain box.
    explicit TooltipOverlay(Renderer render_with = {}) : render_with_(std::move(render_with)) {}

    void request_show(TooltipRequest request);
    void request_hide();
    /// At once, and the next one waits its delay again.
    void hide();

    bool is_shown() const { return current_.has_value(); }

    Element render(Context& context) override;

private:
    void show(TooltipRequest request);

    Renderer render_with_;
    std::optional<TooltipRequest> current_;
    TooltipTransition transition_;
    /// Shows or hides.
    Task<> timer_;
};

/// The box of a tooltip.
class Tooltip : public WithDiv {
public:
    explicit Tooltip(ElementId id) : WithDiv(id) {}
    Element render(Context& context);
};

}  // namespace quorbin::tamsi::base
