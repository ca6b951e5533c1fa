#pragma once

#include "platform/window/desktop.h"
#include "platform/window/host_window.h"

class QObject;
class QWindow;

// The panels and alerts that Qt draws for us. None of these calls waits for the answer.

namespace quorbin::desktop {

/// A panel goes, unanswered, with its `owner`.
void show_open_panel(QObject& owner, const PathPromptOptions& options, Desktop::PathsCallback done);
void show_save_panel(QObject& owner, const Path& folder, std::string_view suggested_name,
                     Desktop::PathCallback done);

void show_prompt(QWindow& window, const Prompt& prompt, HostWindow::PromptCallback done);

}  // namespace quorbin::desktop
