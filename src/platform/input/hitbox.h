#pragma once

#include "platform/layout/geometry.h"

#include <cstdint>

namespace quorbin {

class Context;

/// Events travel from the outside in (for the mouse: in the order of painting) and then back.
enum class DispatchPhase : std::uint8_t { Capture, Bubble };

/// What a hitbox does to those painted before it.
enum class HitboxBehavior : std::uint8_t { Normal, BlockMouse, BlockMouseExceptScroll };

/// Zero is none.
using HitboxId = std::uint64_t;

/// An area of one frame that can be under the mouse.
struct Hitbox {
    HitboxId id = 0;
    Bounds bounds;
    Bounds content_mask;
    HitboxBehavior behavior = HitboxBehavior::Normal;

    explicit operator bool() const { return id != 0; }

    /// Whether the mouse is over its visible part and nothing blocks it. Known from the paint phase on.
    bool is_hovered(const Context& context) const;
    /// The same, but looking through hitboxes that let scrolling pass.
    bool should_handle_scroll(const Context& context) const;
    /// `is_hovered` as if the mouse were at `position`.
    bool is_hovered_at(Point position, const Context& context) const;
};

}  // namespace quorbin
