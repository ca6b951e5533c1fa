/*
 * Answers the questions the key rules share: which leaf a source offset belongs to, what markup a
 * segment stands for, and whether an edit would change what a comment covers. It also composes a
 * deletion with the step that follows it, and it decides what Tab does. Offsets passed in and
 * edits returned count from the start of the whole text, while leaves and constructs are looked up
 * in the view of one chunk. Tab reads the leaf at the selection's end first, then hands over to
 * the table rules or the list rules.
 */
#include "latex/rules/keys.h"

#include "latex/editing/lists.h"
#include "latex/projection/construct.h"
#include "latex/rules/cut.h"
#include "latex/rules/item.h"
#include "latex/rules/keys_parts.h"
#include "latex/rules/table.h"
#include "latex/scanner/lexical.h"
#include "support/ascii.h"
#include "support/strings.h"
#include "support/unicode.h"

#include <algorithm>

namespace quorbin::latex::rules::keys {

using projection::ConstructRole;
using projection::Role;

// The index into the view's constructs and the side the piece plays. Text, hidden pieces without a
// side and atoms other than a begin or an end give nothing.
std::optional<std::pair<std::uint32_t, Role>> markup(const projection::Segment& segment) {
    if (const auto* hidden = segment.hidden(); hidden && hidden->side)
        return std::pair{hidden->side->construct, hidden->side->role};
    if (const auto* atom = segment.atom(); atom && (atom->role == Role::Begin || atom->role == Role::End))
        return std::pair{atom->construct, atom->role};
    return std::nullopt;
}

bool closes_word(std::string_view source, std::size_t at) {
    return at < source.size() && std::string_view(",.;:!?)]").contains(source[at]);
}

bool is_chip(const projection::Occurrence& entry) {
    return entry.construct && entry.construct->role == ConstructRole::Chip;
}

bool is_word(char32_t c) {
    constexpr char32_t right_single_quote = U'\u2019';
    return unicode::is_alphanumeric(c) || c == U'\'' || c == right_single_quote || c == U'_';
}

std::optional<CaretContext> context(const projection::Projection& projection, std::size_t at) {
    // The stop comes before the owner, so an offset between stops is read as the leaf the caret
    // would land in.
    const auto owner = projection.owner(projection.stop(projection::At{at}, true));
    if (!owner)
        return std::nullopt;
    const auto view = projection.view(owner->chunk);
    const projection::Leaf* leaf = view ? view->leaf(owner->leaf) : nullptr;
    if (!leaf)
        return std::nullopt;
    return CaretContext{owner->chunk, owner->leaf, leaf->role, ascii::all_whitespace(leaf->text)};
}

bool in_table_cell(const projection::Projection& projection, std::size_t at) {
    const auto found = context(projection, at);
    return found && found->is<projection::leaf_role::Cell>();
}

std::string_view indent_before(std::string_view source, std::size_t at) {
    at = std::min(at, source.size());
    const std::size_t start = line_start(source, at);
    const std::string_view line = source.substr(start, at - start);
    // With nothing but blanks before `at`, the search finds no position and the minimum takes the
    // whole piece.
    return line.substr(0, std::min(line.find_first_not_of(" \t"), line.size()));
}

Edit replacing(std::string_view source, std::size_t start, std::size_t end,
               FunctionRef<Edit(std::string_view, std::size_t)> step) {
    if (start >= end)
        return step(source, start);
    const Edit removal = insert(start, end, "");
    // The step must see the text as it is without the selection: for `abcd` and 1..3 it gets `ad`
    // and offset 1. `then` joins its edit with the removal into one.
    const std::string between = after(source, removal);
    return then(between, removal, step(between, start));
}

std::optional<HeadingTitle> heading_titled_at(const projection::Projection& projection, std::size_t at) {
    const auto owner = projection.owner(projection::At{at});
    if (!owner)
        return std::nullopt;
    const auto view = projection.view(owner->chunk);
    const projection::Leaf& leaf = view->leaves[owner->leaf];
    if (!leaf.is<projection::leaf_role::Heading>())
        return std::nullopt;
    // Constructs count from their chunk's start, `at` from the text's.
    const std::size_t base = projection.chunks()[owner->chunk].start().value();
    for (const auto& segment : leaf.segments) {
        const auto piece = markup(segment);
        if (!piece)
            continue;
        if (piece->first >= view->constructs.size())
            return std::nullopt;
        const auto& entry = view->constructs[piece->first];
        // The leaf's first markup piece settles the answer; later ones are never tried.
        if (!entry.construct || entry.construct->role != ConstructRole::Heading || !entry.group ||
            at != base + entry.group->start.value())
            return std::nullopt;
        return HeadingTitle{{base + entry.start.value(), base + entry.end.value()},
                            {at, base + entry.group->end.value()}};
    }
    return std::nullopt;
}

// Only a comment that opens before the edit on the same line counts, and `\%` opens none. In `a %
// b\nc`, replacing 5..6 with nothing gives true, since `c` would join the comment; replacing it
// with a line break gives false. Text with a break further on, such as `x\ny`, still gives true,
// because `x` would land in the comment.
bool ends_comment(std::string_view source, const Edit& edit) {
    const std::size_t a = std::min(edit.range.start, source.size());
    const std::size_t start = line_start(source, a);
    bool comment = false;
    for (std::size_t at = start; at < a; ++at) {
        if (source[at] != '%')
            continue;
        if (!is_escaped_at(source.substr(start), at - start)) {
            comment = true;
            break;
        }
    }
    if (!comment)
        return false;
    const std::string_view replaced = source.substr(a, std::min(edit.range.end, source.size()) - a);
    return replaced.contains('\n') && !(edit.text.starts_with('\n') || edit.text.starts_with("\r\n"));
}

std::optional<Edit> tab(const projection::Projection& projection, std::size_t start, std::size_t end,
                        bool backwards) {
    const auto found = context(projection, end);
    if (!found)
        return std::nullopt;
    using namespace projection::leaf_role;
    // In a cell the table rules have the last word: without an edit from them nothing happens, and
    // no list around the table is nested.
    if (const auto* cell = std::get_if<Cell>(&found->role)) {
        auto moved = table::step(projection, found->chunk, *cell, end, backwards);
        if (const auto* edit = moved.as_edit())
            return *edit;
        return std::nullopt;
    }
    // Lifting comes before the check for several items, which holds back nesting only.
    if (backwards)
        return item::indent(projection, {start, end}, editing::ItemMove::Outdent);
    // Inline wrappers ask the same question: a selection across list items is not one piece.
    const bool across_items = cut::cut(projection, {start, end}, 3) == cut::spans_items;
    std::optional<Edit> nested;
    if (!across_items)
        nested = item::indent(projection, {start, end}, editing::ItemMove::Indent);
    // In these leaves nesting goes first, and two spaces are typed only at a bare caret, so Tab
    // never replaces selected text.
    if (found->is<Caption>() || found->is<Picture>() || found->is<Source>()) {
        if (nested)
            return nested;
        if (start == end)
            return insert(start, end, "  ");
        return std::nullopt;
    }
    return nested;
}

}  // namespace quorbin::latex::rules::keys
