/*
 * Gives the clipboard's rich text as HTML: HTML passes through unchanged, RTF is converted, and a
 * missing format gives nothing.
 */
#include "app/visual/paste/paste.h"

#include "latex/paste/rtf.h"

namespace quorbin::application::visual::paste {

std::optional<std::string> html::clipboard_html(const ClipboardItem& item) {
    return item.html;
}

std::optional<std::string> rtf::clipboard_html(const ClipboardItem& item) {
    if (!item.rtf)
        return std::nullopt;
    return latex::paste::rtf::to_html(*item.rtf);
}

}  // namespace quorbin::application::visual::paste
