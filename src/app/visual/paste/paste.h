#pragma once

#include "latex/paste/paste.h"
#include "platform/input/action.h"
#include "platform/input/clipboard.h"

#include <optional>
#include <string>
#include <string_view>

// Rich text from the clipboard, on its way into the visual editor as LaTeX.
namespace quorbin::application::visual::paste {

/// Pastes the clipboard's text as it stands, whatever formatting comes with it.
QUORBIN_ACTION(visual, PastePlainText);

namespace html {
/// The clipboard's HTML, if it offers any.
std::optional<std::string> clipboard_html(const ClipboardItem& item);
}  // namespace html

namespace rtf {
/// The clipboard's RTF as HTML, if it offers RTF worth converting.
std::optional<std::string> clipboard_html(const ClipboardItem& item);
}  // namespace rtf

}  // namespace quorbin::application::visual::paste
