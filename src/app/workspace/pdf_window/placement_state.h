#pragma once

#include "app/workspace/pdf_window/pdf_window.h"
#include "platform/entity/entity.h"

// The PDF window's own state, which only the sources of this folder see; the others go through
// `pdf_window.h`.
namespace quorbin::application::pdf_window {

/// Where a workspace's PDF is, and whether the workspace is on screen.
struct Placement {
    Slot slot;
    /// Of the token that the workspace's last frame took: gone once the workspace is no longer drawn.
    WeakEntity<OnScreen> on_screen;
};

}  // namespace quorbin::application::pdf_window
