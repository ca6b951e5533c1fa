#pragma once

#include "platform/window/window_handle.h"
#include "support/rope.h"
#include "tamsi/base/input/features/protocol.h"

#include <cstddef>
#include <cstdint>
#include <optional>

// What the source editor's completions remember of each window's last answer, for the visual editor too.
namespace quorbin::application {

/// Counts an answer to a request of the window at `cursor` in `text`, and keeps `item` as its first when it
/// is a value, a file or a reference; drops the window's first otherwise.
void keep_first(WindowId window, const Rope& text, size_t cursor,
                std::optional<tamsi::base::input::lsp::CompletionItem> item);

/// The first item of the window's last answer, if it was made for this `text` and `cursor` after the menu
/// was dismissed at request number `dismissed`: what Enter accepts where no menu is shown.
std::optional<tamsi::base::input::lsp::CompletionItem> first_suggestion(WindowId window, size_t cursor,
                                                                        uint64_t dismissed, const Rope& text);
/// Grows with every answer; a dismissal keeps the value it saw.
uint64_t completion_requests();

}  // namespace quorbin::application
