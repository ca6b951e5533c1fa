/*
 * Turns text with a marked selection into plain text and a range, and back; a lone `|` stands for
 * an empty selection.
 */
#include "testing/marked.h"

#include "support/strings.h"

namespace quorbin::test {

MarkedText unmark(std::string_view marked) {
    std::string text(marked);
    if (!text.contains("«"))
        text = replace_first(text, "|", "«»");
    const size_t start = text.find("«");
    text = replace_first(text, "«", "");
    // Searched once `«` is gone, so that it counts in the plain text: "a«b»c" gives 1 and 2.
    const size_t end = text.find("»");
    text = replace_first(text, "»", "");
    return {std::move(text), {start, end}};
}

std::string mark(std::string text, Range selection) {
    if (selection.empty())
        return text.insert(selection.start, "|");
    // The end goes in first, since inserting at the start would shift it.
    return text.insert(selection.end, "»").insert(selection.start, "«");
}

}  // namespace quorbin::test
