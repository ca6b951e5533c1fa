/*
 * Chooses what a plain text paste gets: text that is set but empty still wins over paths.
 */
#include "platform/input/clipboard.h"

namespace quorbin {

std::optional<std::string> ClipboardItem::plain_text() const {
    if (text || paths.empty())
        return text;
    std::string lines;
    for (const Path& path : paths) {
        if (!lines.empty())
            lines += '\n';
        lines += path.native();
    }
    return lines;
}

}  // namespace quorbin
