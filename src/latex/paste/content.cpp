/*
 * Keeps the piece lists of pasted text in order and reduces nested blocks to a single such list.
 * Text is added through push_text, which keeps out empty runs and joins neighbours of one style,
 * and the other functions build on that. No state is kept beyond the lists passed in.
 */
#include "latex/paste/content.h"

#include "support/overloaded.h"
#include "support/strings.h"

namespace quorbin::latex::paste {

namespace {

const Style plain;

/// A paragraph after text that does not end in a space is set off by one.
void separate(Pieces& out) {
    if (out.empty())
        return;
    // After a break no space is needed, so only a final run of text matters.
    const auto* last = std::get_if<Text>(&out.back());
    if (last && (last->text.empty() || !last->text.ends_with(' ')))
        push_text(out, plain, " ");
}

void append(const Pieces& pieces, Pieces& out) {
    for (const Piece& piece : pieces) {
        if (const auto* text = std::get_if<Text>(&piece))
            push_text(out, text->style, text->text);
        else
            out.push_back(Break{});
    }
}

}  // namespace

void push_text(Pieces& pieces, const Style& style, std::string_view text) {
    if (text.empty())
        return;
    if (!pieces.empty()) {
        if (auto* last = std::get_if<Text>(&pieces.back()); last && last->style == style) {
            last->text += text;
            return;
        }
    }
    pieces.push_back(Text{std::string(text), style});
}

void trim_end(Pieces& pieces) {
    while (!pieces.empty()) {
        if (auto* last = std::get_if<Text>(&pieces.back())) {
            // The qualified name picks the string version, which this function's own name would
            // hide.
            last->text.resize(quorbin::trim_end(last->text).size());
            if (!last->text.empty())
                return;
        }
        // Reached for a break or for a run that was all white space; the piece before it is then
        // looked at in turn.
        pieces.pop_back();
    }
}

Pieces tidy(Pieces pieces) {
    Pieces tidied;
    for (Piece& piece : pieces) {
        if (auto* text = std::get_if<Text>(&piece)) {
            push_text(tidied, text->style, text->text);
            continue;
        }
        // For "a ", break, " ", break, "b" the first break trims the run to "a". The second
        // removes the lone space and the earlier break before adding one, so the result is "a",
        // break, "b".
        trim_end(tidied);
        if (!tidied.empty() && !std::holds_alternative<Break>(tidied.back()))
            tidied.push_back(Break{});
    }
    trim_end(tidied);
    return tidied;
}

void flatten(const Blocks& blocks, Pieces& out) {
    for (const Block& block : blocks) {
        match(
            block.value,
            [&](const Paragraph& paragraph) {
                separate(out);
                append(paragraph.pieces, out);
            },
            [&](const Heading& heading) {
                separate(out);
                append(heading.pieces, out);
            },
            [&](const List& list) {
                // Items and cells add nothing of their own; the spaces between them come from the
                // blocks they hold.
                for (const Blocks& item : list.items)
                    flatten(item, out);
            },
            [&](const Table& table) {
                for (const auto& row : table.rows) {
                    for (const Blocks& cell : row)
                        flatten(cell, out);
                }
            },
            [&](const Pre& pre) {
                separate(out);
                push_text(out, Style{.code = true}, collapse_whitespace(pre.text));
            });
    }
}

}  // namespace quorbin::latex::paste
