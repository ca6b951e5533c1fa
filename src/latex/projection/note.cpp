/*
 * Locates the bracketed notes of callouts by reading the chunk's text again from each callout's
 * `\begin`. `note_sources` has `collect` walk the nested blocks, which asks `note_source` about
 * each callout, and then sorts the ranges found. A note gets a range only where the source spells
 * it exactly as the callout holds it.
 */
#include "latex/projection/note.h"

#include "support/strings.h"

#include <algorithm>
#include <type_traits>

namespace quorbin::latex::projection {
namespace {

/// Where `text` goes on after the blanks from `at` on.
std::size_t skip_blanks(std::string_view text, std::size_t at) {
    // `substr` throws for a position past the end, so `at` is clamped; such an `at` comes back
    // unchanged.
    const std::string_view rest = text.substr(std::min(at, text.size()));
    return at + (rest.size() - trim_start(rest).size());
}

void collect(const std::vector<Block>& blocks, std::string_view chunk_text, std::vector<Range>& into) {
    for (const auto& block : blocks) {
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, block::Callout>) {
                    if (const auto note = note_source(value, chunk_text))
                        into.push_back(*note);
                    // Walked whether or not the callout gave a note: a frame gives none, but
                    // statements in its body may.
                    collect(value.body, chunk_text, into);
                } else if constexpr (std::is_same_v<T, block::List>) {
                    for (const auto& item : value.items)
                        collect(item, chunk_text, into);
                } else if constexpr (std::is_same_v<T, block::Quote> || std::is_same_v<T, block::Float> ||
                                     std::is_same_v<T, block::Subfloat>) {
                    collect(value.body, chunk_text, into);
                }
            },
            block.value);
    }
}

}  // namespace

std::optional<Range> note_source(const block::Callout& callout, std::string_view chunk_text) {
    if (!callout.note || callout.kind == CalloutKind::Frame)
        return std::nullopt;
    const std::size_t begin = callout.at.value();
    if (begin >= chunk_text.size() || !chunk_text.substr(begin).starts_with("\\begin"))
        return std::nullopt;
    const std::size_t name_end = chunk_text.find('}', begin);
    if (name_end == std::string_view::npos)
        return std::nullopt;
    const std::size_t open = skip_blanks(chunk_text, name_end + 1);
    if (open >= chunk_text.size() || chunk_text[open] != '[')
        return std::nullopt;
    // In `\begin{lemma}[ Zorn]` the brace closes at 12, the bracket opens at 13 and the note
    // starts at 15, which gives the four bytes from 15.
    const std::size_t start = skip_blanks(chunk_text, open + 1);
    if (!chunk_text.substr(start).starts_with(*callout.note))
        return std::nullopt;
    return Range::sized(start, callout.note->size());
}

std::vector<Range> note_sources(const std::vector<Block>& blocks, std::string_view chunk_text) {
    std::vector<Range> notes;
    collect(blocks, chunk_text, notes);
    // The walk follows the block tree, so the promised source order is set here, by offset.
    std::ranges::sort(notes, {}, &Range::start);
    return notes;
}

}  // namespace quorbin::latex::projection
