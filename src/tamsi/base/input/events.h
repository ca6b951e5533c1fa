#pragma once

#include "tamsi/base/input/buffer/text_change.h"

#include <cstdint>
#include <vector>

namespace quorbin::tamsi::base::input {

/// `if (event.kind == InputEvent::Change)`
struct InputEvent {
    enum Kind : uint8_t { Change, PressEnter, Focus, Blur };

    Kind kind = Change;
    /// Which Enter was pressed.
    bool secondary = false;
    bool shift = false;

    bool operator==(const InputEvent&) const = default;
};

/// Comes right before each `InputEvent::Change`, with the edits of that change in the order they were
/// applied. A composition is reported when it ends, as one edit of the whole text.
struct InputEditsEvent {
    std::vector<EditRecord> edits;
};

}  // namespace quorbin::tamsi::base::input
