/*
 * Converts pasted HTML by reading it into blocks, checking that they are worth converting, and
 * handing them to a Writer. An inline target gets all blocks flattened into one run, while any
 * other target gets each block written separately.
 */
#include "latex/paste/paste.h"

#include "latex/paste/read_html.h"
#include "support/strings.h"

#include <algorithm>

namespace quorbin::latex::paste {

namespace {

bool worth_converting(const Blocks& blocks) {
    // Only the outermost blocks are looked at: a list counts even if all its text is monospaced.
    // No blocks at all give false.
    return std::ranges::any_of(blocks, [](const Block& block) {
        if (const auto* paragraph = std::get_if<Paragraph>(&block.value)) {
            return std::ranges::any_of(paragraph->pieces, [](const Piece& piece) {
                const auto* text = std::get_if<Text>(&piece);
                return text && !text->style.code;
            });
        }
        return !std::holds_alternative<Pre>(block.value);
    });
}

}  // namespace

std::optional<Converted> to_latex(std::string_view html, PasteTarget target, bool links) {
    const Blocks blocks = read_html(html);
    if (!worth_converting(blocks))
        return std::nullopt;
    const Writer writer(links, target);
    if (target == PasteTarget::Inline) {
        Pieces pieces;
        flatten(blocks, pieces);
        std::string text = writer.inline_text(tidy(std::move(pieces)), false);
        return text.empty() ? std::nullopt : std::optional<Converted>({std::move(text), false});
    }
    std::vector<std::string> texts;
    bool block = false;
    for (const Block& each : blocks) {
        if (std::string text = writer.top_block(each); !text.empty()) {
            texts.push_back(std::move(text));
            // Overwritten by each text that is kept, which is enough: with two or more, the count
            // below decides.
            block = !std::holds_alternative<Paragraph>(each.value);
        }
    }
    if (texts.empty())
        return std::nullopt;
    return Converted{join(texts, "\n\n"), block || texts.size() > 1};
}

bool takes_links(std::string_view document) {
    // Plain substring searches over the whole text, with no parsing of commands.
    return !document.contains("\\documentclass") || document.contains("hyperref");
}

}  // namespace quorbin::latex::paste
