#pragma once

#include "core/compiler/result.h"
#include "platform/element/click_event.h"
#include "platform/entity/entity.h"
#include "platform/entity/handler.h"
#include "platform/input/action.h"

// What the toolbar's controls do to the workspace. The toolbar itself knows the workspace only by a weak
// handle; a click after the workspace has gone does nothing.
namespace quorbin::application {
class Workspace;
}

namespace quorbin::application::header {

/// Dispatches `action` from the workspace's own focus, so that its handler gets it even when the click has
/// moved the focus into the toolbar.
Handler<ClickEvent> dispatch(WeakEntity<Workspace> workspace, AnyAction action);

/// Shows the log panel on the tab of `kind`.
Handler<ClickEvent> open_logs(WeakEntity<Workspace> workspace, core::DiagnosticKind kind);

/// Tries once more to save the open file, and explains why it failed if it does again.
Handler<ClickEvent> save_again(WeakEntity<Workspace> workspace);

/// Switches to the source editor or to the visual editor; nothing when that one is already the mode.
Handler<ClickEvent> editor_mode(WeakEntity<Workspace> workspace, bool visual);

/// Offers to convert the open file to UTF-8.
Handler<ClickEvent> offer_utf8(WeakEntity<Workspace> workspace);

}  // namespace quorbin::application::header
