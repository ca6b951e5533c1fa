#pragma once

#include "platform/window/desktop.h"
#include "platform/window/host_window.h"

#include <cstdint>
#include <functional>
#include <optional>

class QObject;
class QWindow;

// The panels and alerts that Qt draws for us. None of these calls waits for the answer.

namespace quorbin::desktop {

/// A key that the panel has no use for is offered to `unused_key`, which says whether it took it.
using UnusedKey = std::function<bool(const Keystroke&)>;

/// A panel goes, unanswered, with its `owner`.
void show_open_panel(QObject& owner, const PathPromptOptions& options, Desktop::PathsCallback done,
                     UnusedKey unused_key = {});
void show_save_panel(QObject& owner, const Path& folder, std::string_view suggested_name,
                     Desktop::PathCallback done, UnusedKey unused_key = {});
/// Brings the file panel that waits for its answer, if one does, in front and gives it the keyboard.
void raise_pending_panel();

/// A question that opens amid typing judges the keys by when the window system stamped them, against its time
/// when the question came on screen, so that a stall of ours in between changes nothing.
void show_prompt(QWindow& window, const Prompt& prompt, HostWindow::PromptCallback done);

/// The window system's time, in the milliseconds that stamp its input events: the X server's. Nothing where
/// there is no server to ask, and the keys are then judged as they come. Tests put in a clock of their own.
std::function<std::optional<std::uint32_t>()>& window_system_clock();

}  // namespace quorbin::desktop
