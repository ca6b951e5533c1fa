/*
 * Turns a clipboard item into LaTeX by way of HTML: RTF is converted to HTML first, so both
 * formats share the one `to_latex` step.
 */
#include "app/workspace/paste/paste.h"

#include "latex/paste/rtf.h"

namespace quorbin::application::paste {

std::optional<std::string> html::clipboard_html(const ClipboardItem& item) {
    return item.html;
}

std::optional<std::string> rtf::clipboard_html(const ClipboardItem& item) {
    if (!item.rtf)
        return std::nullopt;
    return latex::paste::rtf::to_html(*item.rtf);
}

std::optional<latex::paste::Converted> converted(const ClipboardItem& item, std::string_view document,
                                                 latex::paste::PasteTarget target) {
    auto html = html::clipboard_html(item);
    // HTML wins when the item holds both; without either, there is nothing to convert.
    if (!html)
        html = rtf::clipboard_html(item);
    if (!html)
        return std::nullopt;
    return latex::paste::to_latex(*html, target, latex::paste::takes_links(document));
}

}  // namespace quorbin::application::paste
