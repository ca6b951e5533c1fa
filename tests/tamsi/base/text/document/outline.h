/*
 * Writes a parsed document as one line of text, so that a test can compare a whole tree with a
 * string. The form is picked by the kind of block, and blocks that hold others call outline again
 * for their children. Paragraphs, headings and tables go through to_markdown, so their text is as
 * the Markdown writer gives it, and kinds without a form of their own show as "-".
 */
#pragma once

#include "support/overloaded.h"
#include "support/strings.h"
#include "tamsi/base/text/copy/markdown_writer.h"
#include "tamsi/base/text/model/document.h"

#include <fmt/format.h>

namespace quorbin::tamsi::base::text {

/// A block on one line, with its text as Markdown: "quote(ul(li(**a**)); b)".
inline std::string outline(const BlockNode& block) {
    const auto inlines = [](const Paragraph& paragraph) {
        // A blank line at the end of the Markdown would break the one-line form.
        return std::string(without_suffix(to_markdown(paragraph), "\n\n"));
    };
    const auto around = [&](const std::string& name) {
        return name + '(' + join(block.children(), "; ", outline) + ')';
    };
    return match(
        block.kind, inlines,
        [&](const Heading& heading) {
            return fmt::format("h{}({})", heading.level, inlines(heading.content));
        },
        [&](const Container& c) {
            // Indent is looked at first and hides the alignment; an alignment other than centre
            // shows as "side".
            return around(c.indent                       ? "indent"
                          : !c.align                     ? ""
                          : c.align == TextAlign::Center ? "center"
                                                         : "side");
        },
        [&](const Blockquote&) { return around("quote"); },
        [&](const Surface& surface) { return around(surface.name.str()); },
        [&](const ListBlock& list) {
            return around(list.ordered ? fmt::format("ol{}", list.start.value_or(1)) : "ul");
        },
        [&](const ListItem& item) {
            // An item without a checkbox holds no value, which differs from an unticked box
            // holding false.
            return around(!item.checked ? "li" : *item.checked ? "done" : "task");
        },
        [&](const CodeBlock& code) {
            return fmt::format("code:{}({})", code.lang.value_or("").view(), code.code().view());
        },
        [&](const CustomBlock& custom) { return custom.node.name.str(); },
        [&](const Table& table) { return replace_all(to_markdown(table), "\n", "/"); },
        [&](const ThematicBreak&) { return std::string("rule"); },
        [&](const auto&) { return std::string("-"); });
}

inline std::string document_outline(const ParsedDocument& document) {
    return join(document.blocks, "; ", [](const SharedBlock& block) { return outline(*block); });
}

}  // namespace quorbin::tamsi::base::text
