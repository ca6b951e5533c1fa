#include "latex/rules/balance.h"
#include "latex/rules/cell.h"
#include "latex/rules/item.h"
#include "latex/rules/keys.h"
#include "latex/rules/keys_parts.h"
#include "latex/rules/selection.h"
#include "latex/rules/special.h"
#include "latex/rules/verb.h"
#include "support/ascii.h"
#include "support/segmentation.h"
#include "support/utf8.h"

#include <algorithm>

// Backspace and Delete in the visual editor: the step a key takes from the caret, and the rule that takes it.

namespace quorbin::latex::rules::keys {
namespace {

/// The target of one step from the caret: the next caret stop, or the end of the word.
std::optional<std::size_t> step_target(const projection::Projection& projection, std::size_t caret,
                                       bool forward, bool by_word) {
    // No grapheme reaches past a line break, so the chunk of an offset and the one before it hold the
    // graphemes on both sides of it. A word walk takes the chunks around each place it comes to.
    if (forward ? caret >= projection.size() : caret == 0)
        return std::nullopt;
    projection::Excerpt near = projection.excerpt(projection::At{caret});
    const auto reach = [&](std::size_t at) {
        const auto chunks = projection.chunks();
        const std::size_t chunk = projection.chunk_at(projection::At{at});
        const std::size_t from = chunks[chunk > 0 ? chunk - 1 : 0].start().value();
        if (from < near.base() || chunks[chunk].end().value() > near.end())
            near = projection.excerpt(projection::At{at});
        return at - near.base();
    };
    // A grapheme at a time, so that a letter never loses its accent or a CR LF half of itself.
    const auto step = [&](std::size_t from) -> std::optional<std::size_t> {
        if (forward ? from >= projection.size() : from == 0)
            return std::nullopt;
        const std::size_t local = reach(from);
        const std::size_t boundary = near.base() + (forward ? next_grapheme_boundary(near.text(), local)
                                                            : previous_grapheme_boundary(near.text(), local));
        const auto found = projection.scan(projection::At{boundary}, forward);
        return found ? std::optional(found->value()) : std::nullopt;
    };
    auto next = step(caret);
    if (!next || !by_word)
        return next;
    const auto word_char = [&](std::size_t from, std::size_t to) {
        const std::size_t at = std::min(from, to);
        if (at >= projection.size())
            return false;
        const std::size_t local = reach(at);
        return is_word(utf8::decode(near.text(), local).value);
    };
    std::size_t at = caret;
    bool in_word = false;
    while (next) {
        const bool word = word_char(at, *next);
        if (in_word && !word)
            break;
        in_word = in_word || word;
        at = *next;
        next = step(at);
    }
    return at;
}

/// `ends_comment`, read in the chunks around the edit, which hold its lines.
bool ends_comment_near(const projection::Projection& projection, const Edit& edit) {
    const std::size_t size = projection.size();
    const std::size_t start = std::min(edit.range.start, size);
    const std::size_t end = std::min(std::max(edit.range.end, start), size);
    const auto near = projection.excerpt(projection::At{start}, projection::At{end});
    return ends_comment(near.text(), Edit{edit.text, {start - near.base(), end - near.base()}, {}});
}

/// `edit`, a removal, with a space left where it would run the letters after it into the name of a control
/// word before it: a line break taken after `\par` would make `\parSecond` of `\par` and `Second`. The caret
/// goes after the space, or stays before it for Delete.
Edit keeping_control_word_apart(const projection::Projection& projection, Edit edit, bool forward) {
    if (!edit.text.empty() || edit.range.empty())
        return edit;
    const auto near = projection.excerpt(projection::At{edit.range.start}, projection::At{edit.range.end});
    const std::string_view source = near.text();
    const std::size_t start = edit.range.start - near.base();
    const std::size_t end = edit.range.end - near.base();
    if (end >= source.size() || !special::continues_name(source[end]) || ascii::is_alpha(source[start]) ||
        !special::ends_control_word(source, start))
        return edit;
    // Over the one space there the caret only steps.
    if (source.substr(start, end - start) == " ")
        return Edit::select(Range::at(forward ? edit.range.end : edit.range.start));
    edit.text = " ";
    if (!forward && edit.selection == Range::at(edit.range.start))
        edit.selection = Range::at(edit.range.start + 1);
    return edit;
}

}  // namespace

Edit taken_away(const projection::Projection& projection, std::size_t start, std::size_t end) {
    return keeping_leaf_whole(projection, balance::replace_balanced(projection, start, end, ""));
}

std::optional<Edit> delete_at(const projection::Projection& projection, std::size_t start, std::size_t end,
                              bool forward, bool by_word) {
    if (start < end) {
        if (const auto owner = projection.owner(projection::At{start}))
            if (auto emptied = emptying_dollar_formula(projection, owner->chunk, start, end))
                return emptied;
        Edit edit = taken_away(projection, start, end);
        if (const auto owner = projection.owner(projection::At{start}))
            if (auto emptied = emptying_title_line(projection, *owner, edit))
                return emptied;
        if (ends_comment_near(projection, edit)) {
            edit.text.insert(0, "\n");
            edit.selection = Range::at(edit.selection.start + 1);
        }
        return keeping_control_word_apart(projection, std::move(edit), forward);
    }
    const std::size_t caret = start;
    const auto here = context(projection, caret);
    if (!forward) {
        if (const auto title = heading_titled_at(projection, caret)) {
            // The heading, title and all, lies in its chunk.
            const auto near = projection.excerpt(projection::At{title->heading.start},
                                                 projection::At{title->heading.start}, 0);
            return Edit{
                std::string(near.text().substr(title->title.start - near.base(), title->title.size())),
                title->heading, Range::at(title->heading.start)};
        }
        if (const auto* item = here ? std::get_if<projection::leaf_role::Item>(&here->role) : nullptr) {
            if (auto joined = item::joining_empty_label(projection, *item, caret))
                return joined;
            if (auto term = item::into_term(projection, *item, caret))
                return term;
            if (auto left = item::leave_list(projection, caret))
                return left;
            if (auto joined = item::joining_after_environment(projection, caret))
                return joined;
        }
    }
    // In the chunk edited as LaTeX the keys take characters and words of its source as they stand: the
    // rules below that keep a construct's markup whole, or step over it, are for markup the view shows in
    // place of what it makes.
    const bool as_latex = selection::edited_as_latex(projection, caret);
    auto target = step_target(projection, caret, forward, by_word);
    // From the edge of a paragraph's or an item's text, the word beyond the break is another leaf's: a word's
    // step takes the break alone, as a character's does, where it would take nothing and only move the caret.
    if (by_word && target) {
        const auto single = step_target(projection, caret, forward, false);
        const auto from = projection.owner(projection::At{caret});
        const auto to = single ? projection.owner(projection::At{*single}) : std::nullopt;
        if (from && to && *from != *to)
            target = single;
        // A chip or a note is one word, taken whole from its edge as the character keys take it, never a
        // piece of its command; so is an inline formula; so is the command of formatting shown as its source,
        // when the word would end in its markup. From inside an argument the word ends where its text does,
        // and at that edge the word key is the character key.
        if (from && single && target != single && !as_latex) {
            auto whole = into_open_chip(projection, from->chunk, Range::between(caret, *single), forward);
            if (!whole)
                whole = whole_formula(projection, from->chunk, caret, *target, forward);
            if (!whole)
                whole =
                    out_of_open_formatting(projection, from->chunk, Range::between(caret, *target), forward);
            if (whole)
                return keeping_control_word_apart(projection, *std::move(whole), forward);
            if (const auto edge = argument_edge(projection, from->chunk, caret, *target, forward)) {
                if (*edge == caret)
                    return delete_at(projection, caret, caret, forward, false);
                target = edge;
            }
            // A word that would take a command's name, or run on over its backslash, as its character would.
            auto kept = keeping_command(projection, from->chunk, Range::between(caret, *target), forward);
            if (!kept)
                kept = keeping_command(projection, from->chunk, Range::between(caret, *single), forward);
            if (kept)
                return keeping_control_word_apart(projection, *std::move(kept), forward);
        }
    }
    // The start of the caret's paragraph, when Backspace steps out of it from behind its formatting's markup.
    std::optional<std::size_t> behind_markup_of;
    // An empty paragraph shows nothing, however much white space it holds: Backspace in it steps out of it
    // at once, so that the rule below takes it away whole. So does Backspace at the start of a paragraph's
    // or an item's text behind the opening markup of its formatting, which would otherwise take a character
    // of that markup.
    if (!forward && target && here &&
        (here->is<projection::leaf_role::Paragraph>() || here->is<projection::leaf_role::Item>())) {
        const std::size_t leaf_start = projection.chunks()[here->chunk].start().value() +
                                       projection.view(here->chunk)->leaves[here->leaf].source.start.value();
        const auto at_start = projection.owner(projection::At{leaf_start});
        const bool shared = at_start && (at_start->chunk != here->chunk || at_start->leaf != here->leaf);
        const bool empty = here->blank && here->is<projection::leaf_role::Paragraph>();
        const bool at_text_start =
            !here->blank && behind_opening_markup(projection, *here, leaf_start, caret);
        if ((empty || at_text_start) && *target >= leaf_start && leaf_start < caret) {
            if (shared)
                target = leaf_start;
            else if (const auto out = step_target(projection, leaf_start, false, false);
                     out && *out < leaf_start)
                target = out;
            if (at_text_start && here->is<projection::leaf_role::Paragraph>())
                behind_markup_of = leaf_start;
        }
    }
    if (!target || *target == caret)
        return std::nullopt;
    if (!by_word) {
        const auto from = projection.owner(projection::At{caret});
        if (from && from == projection.owner(projection::At{*target}))
            if (auto taken =
                    unpaired_dollar(projection, from->chunk, from->leaf, Range::between(caret, *target)))
                return taken;
    }
    // A key onto the markup that opens or closes an environment or a display formula keeps it, as Backspace
    // keeps a formula's closing dollar: the caret steps over it, and so it does for a word key, whose word
    // would begin inside the markup or take it with the word beside it. Text typed after a list's end on its
    // line goes on with the item around the list, and Backspace at its start has nothing left to join.
    if (const auto step = by_word ? step_target(projection, caret, forward, false) : target;
        step && *step != caret && !as_latex)
        if (const auto markup = into_construct_markup(projection, caret, *step))
            return Edit::select(Range::at(forward ? markup->end : markup->start));
    // A word that reaches into such markup past a blank, or over it, ends at its edge.
    if (by_word && !as_latex) {
        if (const auto markup = into_construct_markup(projection, caret, *target))
            target = forward ? markup->start : markup->end;
        else if (const auto edge = construct_markup_past_blanks(projection, caret, forward);
                 edge && (forward ? *target > *edge : *target < *edge))
            target = edge;
    }
    const Range range = Range::between(caret, *target);
    const auto from = projection.owner(projection::At{caret});
    const auto to = projection.owner(projection::At{*target});
    auto moved = Edit::select(Range::at(*target));

    std::optional<Edit> edit;
    const bool document_end =
        from && projection.chunks()[from->chunk].span.kind == projection::ChunkKind::DocumentEnd;
    if (from && to && *from == *to && !document_end) {
        edit = emptying_dollar_formula(projection, from->chunk, range.start, range.end);
        if (!edit && !by_word) {
            edit = verb::delimiter(projection, from->chunk, from->leaf, range.start, range.end, *target);
            if (!edit)
                edit = unwrap(projection, from->chunk, from->leaf, range.start, range.end);
            if (!edit && !as_latex) {
                edit = into_open_chip(projection, from->chunk, range, forward);
                if (!edit)
                    edit = keeping_command(projection, from->chunk, range, forward);
                if (!edit)
                    edit = out_of_open_text(projection, from->chunk, range, forward);
                if (!edit)
                    edit = out_of_open_formatting(projection, from->chunk, range, forward);
            }
            if (!edit && balance::unpaired(projection, range.start, range.end).empty())
                edit = balance::cell::char_in_cell(projection, range.start, range.end);
        }
        if (!edit)
            edit = balance::replace_balanced(projection, range.start, range.end, "");
        // The last character or word of a line goes with a line break, as a selection of the line would:
        // the empty line left would end the paragraph.
        if (edit->text.empty())
            edit = keeping_leaf_whole(projection, *std::move(edit));
        if (auto emptied = emptying_title_line(projection, *from, *edit))
            edit = *std::move(emptied);
    } else {
        const auto joins = [&](const std::optional<projection::Owner>& owner) {
            if (!owner)
                return false;
            const auto& leaf = projection.view(owner->chunk)->leaves[owner->leaf];
            return leaf.is<projection::leaf_role::Paragraph>() || leaf.is<projection::leaf_role::Item>();
        };
        // The two leaves lie in the chunks at the range's ends, which hold the lines the join reads.
        const auto near = projection.excerpt(projection::At{range.start}, projection::At{range.end});
        const std::string_view source = near.text();
        const Range local{range.start - near.base(), range.end - near.base()};
        std::string between(source.substr(local.start, local.size()));
        if (const std::size_t item = between.find("\\item"); item != std::string::npos)
            between.erase(item, item::past_item_marker(between, item) - item);
        // Backspace on an empty paragraph, as Enter at a paragraph's end leaves, takes away the white space
        // back to the text before it: a paragraph that shows nothing goes whole, with no blank line left.
        const bool empty_here =
            !forward && here && here->blank && here->is<projection::leaf_role::Paragraph>();
        if (empty_here && joins(to) && ascii::all_whitespace(between) && !between.empty())
            edit = Edit{"", range, Range::at(range.start)};
        else if (joins(from) && joins(to) && ascii::all_whitespace(between))
            edit = join(source, local.start, local.end, forward).from(near.base());
        else if (const auto white =
                     joins(from) && joins(to)
                         ? reopened_formatting(projection, forward ? *from : *to, source, near.base(), local)
                         : std::nullopt)
            edit = join_reopened(source, *white, forward).from(near.base());
        else if (const std::size_t markup =
                     std::min(source.find_first_not_of(" \t\r\n", local.start), local.end);
                 behind_markup_of && joins(from) && joins(to) && markup > local.start &&
                 markup + near.base() >= *behind_markup_of)
            // The paragraph's formatting opens right at its text: the white space before it joins the two,
            // and the markup stays, opening the formatting where it did.
            edit = join(source, local.start, markup, forward).from(near.base());
        else
            edit = moved;
    }
    if (ends_comment_near(projection, *edit))
        return moved;
    return keeping_control_word_apart(projection, *std::move(edit), forward);
}

}  // namespace quorbin::latex::rules::keys
