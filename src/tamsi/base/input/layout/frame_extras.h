#pragma once

#include "platform/element/element.h"
#include "platform/input/hitbox.h"
#include "platform/task/clock.h"
#include "support/range.h"

#include <functional>
#include <optional>
#include <utility>

namespace quorbin::tamsi::base::input {

class InputBaseState;

/// What the user's interaction with an input means for the look of one frame.
struct FrameInteraction {
    /// Whether selections are drawn.
    bool has_selection_focus = false;
    /// Whether the carets are drawn, in whichever phase of their blinking.
    bool caret_shown = true;
    /// Whether the carets show at a moment, and when that changes next; none for carets that show solid.
    /// Read as they are painted, and again at each change, which repaints the carets alone.
    std::function<std::pair<bool, std::optional<Instant>>(Instant)> caret_blink;
    /// A drag at the edge is scrolling, so the caret is not to be revealed.
    bool auto_scrolling = false;
    /// Something is rendered at the caret, so a frame that moves it needs another after it.
    bool follows_caret = false;
    /// How far the rubber band moves the content down.
    float overscroll = 0;
};

/// The view's part in one frame of a `TextElement`, in the order of the calls. The input is being updated
/// during those that take it, and during no other. This base class is an input that nobody touches.
class FrameExtras {
public:
    virtual ~FrameExtras() = default;

    /// The place to step the overscroll.
    virtual FrameInteraction begin_frame(InputBaseState& state, Context& context);

    /// Measures the chips of inline tokens and hands their widths to `DisplayMap::set_inline_metrics`; each
    /// non-empty range there is laid out as a blank. `visible` is an estimate, in bytes. While there are
    /// chips, returns the width of the widest line. Not called for a code editor.
    virtual std::optional<float> measure_tokens(Range /*visible*/, float /*max_width*/, Context&) {
        return std::nullopt;
    }

    /// The content fits, so there can be no overscroll.
    virtual void reset_overscroll(InputBaseState&) {}

    /// The layout and the bounds in `InputDisplay` are this frame's by now.
    virtual void prepaint_tokens(Context&) {}
    /// Above the text and below the carets.
    virtual void paint_tokens(Context&) {}
    /// Ends the painting. `hitbox` covers the element.
    virtual void add_mouse_listeners(const Hitbox& /*hitbox*/, Context&) {}
};

}  // namespace quorbin::tamsi::base::input
