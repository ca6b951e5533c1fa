#pragma once

#include <cstdint>

namespace quorbin {

/// The shape of the mouse pointer.
enum class CursorStyle : std::uint8_t {
    Arrow,
    IBeam,
    PointingHand,
    Crosshair,
    OpenHand,
    ClosedHand,
    NotAllowed,
    DragCopy,
    ResizeColumn,
    ResizeRow,
    ResizeLeftRight,
    ResizeUpDown,
    ResizeUpLeftDownRight,
    ResizeUpRightDownLeft,
};

}  // namespace quorbin
