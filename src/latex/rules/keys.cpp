#include "latex/rules/keys.h"

#include "latex/editing/lines.h"
#include "latex/editing/lists.h"
#include "latex/projection/construct.h"
#include "latex/projection/lexer.h"
#include "latex/projection/link.h"
#include "latex/rules/balance.h"
#include "latex/rules/cell.h"
#include "latex/rules/cut.h"
#include "latex/rules/item.h"
#include "latex/rules/selection.h"
#include "latex/rules/special.h"
#include "latex/rules/table.h"
#include "latex/rules/verb.h"
#include "latex/scanner/lexical.h"
#include "support/ascii.h"
#include "support/segmentation.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>

namespace quorbin::latex::rules::keys {
namespace {

using projection::ConstructRole;
using projection::Role;

/// The construct and side of a segment's markup.
std::optional<std::pair<std::uint32_t, Role>> markup(const projection::Segment& segment) {
    if (const auto* hidden = segment.hidden(); hidden && hidden->side)
        return std::pair{hidden->side->construct, hidden->side->role};
    if (const auto* atom = segment.atom(); atom && (atom->role == Role::Begin || atom->role == Role::End))
        return std::pair{atom->construct, atom->role};
    return std::nullopt;
}

/// Where Enter split a line, it wrote one blank line and the line's indentation again into the white space
/// that stood there, and joining gives that white space back. `start..end` is the source between the two
/// leaves; the white space around it on their lines counts too, and the result replaces all of it.
std::optional<Edit> join_split_line(std::string_view source, std::size_t start, std::size_t end) {
    const auto horizontal = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t from = start;
    while (from > 0 && horizontal(source[from - 1]))
        --from;
    std::size_t to = end;
    while (to < source.size() && horizontal(source[to]))
        ++to;
    const std::string_view run = source.substr(from, to - from);
    const auto without_cr = [](std::string_view line) {
        return line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
    };
    const std::size_t first = run.find('\n');
    const std::size_t second = first == std::string_view::npos ? first : run.find('\n', first + 1);
    if (second == std::string_view::npos || run.find('\n', second + 1) != std::string_view::npos ||
        !ascii::all_whitespace(run) || !without_cr(run.substr(first + 1, second - first - 1)).empty())
        return std::nullopt;
    const std::string_view indent = indent_before(source, from);
    std::string_view tail = run.substr(second + 1);
    if (!tail.starts_with(indent))
        return std::nullopt;
    tail.remove_prefix(indent.size());
    const std::string_view head = without_cr(run.substr(0, first));
    if (head.empty() && tail.empty() && !closes_word(source, to))
        return std::nullopt;
    std::string text = std::string(head) + std::string(tail);
    return Edit{std::move(text), {from, to}, Range::at(from)};
}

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

}  // namespace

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
    return line.substr(0, std::min(line.find_first_not_of(" \t"), line.size()));
}

Edit replacing(std::string_view source, std::size_t start, std::size_t end,
               FunctionRef<Edit(std::string_view, std::size_t)> step) {
    if (start >= end)
        return step(source, start);
    const Edit removal = insert(start, end, "");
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
    const std::size_t base = projection.chunks()[owner->chunk].start().value();
    for (const auto& segment : leaf.segments) {
        const auto piece = markup(segment);
        if (!piece)
            continue;
        if (piece->first >= view->constructs.size())
            return std::nullopt;
        const auto& entry = view->constructs[piece->first];
        if (!entry.construct || entry.construct->role != ConstructRole::Heading || !entry.group ||
            at != base + entry.group->start.value())
            return std::nullopt;
        return HeadingTitle{{base + entry.start.value(), base + entry.end.value()},
                            {at, base + entry.group->end.value()}};
    }
    return std::nullopt;
}

Edit join(std::string_view source, std::size_t start, std::size_t end, bool forward) {
    const std::string_view between = source.substr(start, end - start);
    const auto feeds = static_cast<std::size_t>(std::ranges::count(between, '\n'));
    const bool has_item = between.contains("\\item");
    if (auto split = has_item ? item::join_items(source, start, end) : join_split_line(source, start, end)) {
        if (!forward)
            split->selection = Range::at(split->range.start + split->text.size());
        return *split;
    }
    std::string text;
    if (feeds > 0) {
        const std::string_view tail = between.substr(between.rfind('\n') + 1);
        if (feeds == 1 && !has_item)
            text = "";
        else if (!ascii::all_whitespace(tail))
            text = "\n";
        else
            text = "\n" + std::string(tail);
    } else if (has_item) {
        text = " ";
    }
    const std::size_t caret = forward ? start : start + text.size();
    return Edit{std::move(text), {start, end}, Range::at(caret)};
}

namespace {

/// Deleting the whole inside of a formula between single dollars takes the formula with it: the two dollars
/// left behind would open a display, which runs on through the rest of the paragraph.
std::optional<Edit> emptying_dollar_formula(const projection::Projection& projection, std::size_t chunk,
                                            std::size_t start, std::size_t end) {
    const auto view = projection.view(chunk);
    const std::string_view source = projection.text(chunk);
    const std::size_t base = projection.chunks()[chunk].start().value();
    for (const auto& entry : view->constructs) {
        if (!entry.construct || entry.construct->role != ConstructRole::InlineMath || !entry.group ||
            base + entry.group->start.value() != start || base + entry.group->end.value() != end)
            continue;
        const std::size_t opening = entry.start.value();
        if (entry.group->start.value() != opening + 1 || source.substr(opening, 1) != "$")
            return std::nullopt;
        return Edit{"", {base + opening, base + entry.end.value()}, Range::at(base + opening)};
    }
    return std::nullopt;
}

/// A character key over a single dollar of a paragraph or item whose dollars do not pair, as one typed beside
/// a formula leaves, takes it away: that dollar pairs with the next formula's opening one and turns the rest
/// inside out, and without it the rest reads as before. Where the dollars pair, the rules below keep them.
std::optional<Edit> unpaired_dollar(const projection::Projection& projection, std::size_t chunk,
                                    std::uint32_t leaf_index, Range range) {
    const projection::Leaf* leaf = projection.view(chunk)->leaf(leaf_index);
    if (!leaf || range.size() != 1)
        return std::nullopt;
    const std::size_t start = projection.chunks()[chunk].start().value() + leaf->source.start.value();
    if (range.start < start)
        return std::nullopt;
    const std::string_view text = projection.text(chunk).substr(
        leaf->source.start.value(), leaf->source.end.value() - leaf->source.start.value());
    const std::size_t at = range.start - start;
    // Most keys take no dollar: the leaf, a paragraph of thousands of lines perhaps, is read only for one.
    if (at >= text.size() || text[at] != '$')
        return std::nullopt;
    bool taken = false;
    bool open = false;
    for (const auto& token : projection::tokens(text)) {
        if (token.kind == projection::TokenKind::Dollar) {
            open = !open;
            taken = taken || token.start == at;
        }
    }
    if (!taken || !open)
        return std::nullopt;
    return Edit{"", range, Range::at(range.start)};
}

}  // namespace

std::optional<Edit> unwrap(const projection::Projection& projection, std::size_t chunk,
                           std::uint32_t leaf_index, std::size_t start, std::size_t end) {
    const auto view = projection.view(chunk);
    const projection::Leaf* leaf = view->leaf(leaf_index);
    if (!leaf)
        return std::nullopt;
    const std::size_t base = projection.chunks()[chunk].start().value();
    for (const auto& segment : leaf->segments) {
        const auto piece = markup(segment);
        if (!piece || base + segment.source.start.value() != start ||
            base + segment.source.end.value() != end || piece->second == Role::Grid)
            continue;
        const auto construct = piece->first;
        std::optional<projection::LocalRange> opening, closing;
        for (const auto& candidate : view->leaves)
            for (const auto& other : candidate.segments)
                if (const auto side = markup(other); side && side->first == construct) {
                    if (side->second == Role::Begin && !opening)
                        opening = other.source;
                    if (side->second == Role::End)
                        closing = other.source;
                }
        if (!opening || !closing || construct >= view->constructs.size())
            return std::nullopt;
        if (is_chip(view->constructs[construct]))
            return insert(base + opening->start.value(), base + closing->end.value(), "");
        const std::string_view text = projection.text(chunk);
        std::string content(text.substr(opening->end.value(), closing->start.value() - opening->end.value()));
        // What the markup held must not run on the name of a control word before it: an item's label
        // taken away would make `\itemword` of `\item[word]`.
        const bool apart = !content.empty() && special::continues_name(content.front()) &&
                           special::ends_control_word(text, opening->start.value());
        if (apart)
            content.insert(content.begin(), ' ');
        const std::size_t caret = piece->second == Role::Begin
                                      ? base + opening->start.value() + (apart ? 1 : 0)
                                      : base + opening->start.value() + content.size();
        return Edit{std::move(content),
                    {base + opening->start.value(), base + closing->end.value()},
                    Range::at(caret)};
    }
    return std::nullopt;
}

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

namespace {

/// Whether `leaf` is all the body of a statement, a proof or a quotation, and then whether words stand on its
/// `\begin` line before it.
std::optional<bool> sole_body(const projection::ChunkView& view, std::uint32_t leaf) {
    if (view.blocks.size() != 1)
        return std::nullopt;
    const std::vector<projection::Block>* body = nullptr;
    bool header = false;
    if (const auto* callout = std::get_if<projection::block::Callout>(&view.blocks.front().value)) {
        body = &callout->body;
        // A header line of labels or comments alone shows no words to end on: the statement is then as
        // empty, and the caret goes to its body rather than into the label's markup.
        if (callout->header && *callout->header < view.leaves.size())
            if (const auto* line =
                    std::get_if<projection::leaf_role::Header>(&view.leaves[*callout->header].role))
                header = line->flag == 2;
    } else if (const auto* quote = std::get_if<projection::block::Quote>(&view.blocks.front().value)) {
        body = &quote->body;
    }
    if (!body || body->size() != 1)
        return std::nullopt;
    const auto* paragraph = std::get_if<projection::block::Paragraph>(&body->front().value);
    if (!paragraph || paragraph->leaf != leaf)
        return std::nullopt;
    return header;
}

/// `edit`, a removal, with a line break taken too when it leaves a line of a paragraph or list item blank
/// between lines of that leaf.
Edit keeping_leaf_whole(const projection::Projection& projection, Edit edit) {
    if (!edit.text.empty() || edit.range.empty())
        return edit;
    // It reads the lines of the removal, the line above it and the line below it. Chunks hold whole lines,
    // so those lie in the chunks of the removal's ends and one on each side. Offsets into `source` are the
    // text's less `base`.
    const auto near = projection.excerpt(projection::At{edit.range.start}, projection::At{edit.range.end});
    const std::string_view source = near.text();
    const std::size_t base = near.base();
    const Range range{edit.range.start - base, edit.range.end - base};
    const auto owner = [&](std::size_t at) { return projection.owner(projection::At{base + at}); };
    const Range first = editing::line_at(source, range.start);
    const Range last = editing::line_at(source, range.end);
    if (!ascii::all_whitespace(source.substr(first.start, range.start - first.start)) ||
        !ascii::all_whitespace(source.substr(range.end, last.end - range.end)))
        return edit;
    const auto here = owner(range.start);
    if (!here || owner(range.end) != here)
        return edit;
    const auto& leaf = projection.view(here->chunk)->leaves[here->leaf];
    if (!leaf.is<projection::leaf_role::Paragraph>() && !leaf.is<projection::leaf_role::Item>())
        return edit;
    // A line with text of the same leaf where it meets the selection: its last character above, its first
    // below (the line above may begin with the item's own "\item").
    const auto shows_here = [&](Range line, bool above) {
        const std::string_view text = source.substr(line.start, line.size());
        const std::string_view content = trim(text);
        if (content.empty())
            return false;
        const std::size_t at = line.start + static_cast<std::size_t>(content.data() - text.data()) +
                               (above ? content.size() - 1 : 0);
        return owner(at) == here;
    };
    const auto next = editing::line_after(source, range.end);
    const bool text_below = next && shows_here(editing::line_at(source, next->start), false);
    const Range above = first.start > 0 ? editing::line_at(source, first.start - 1) : Range{};
    const bool text_above = first.start > 0 && shows_here(above, true);
    // Between two lines of text the break before becomes a space, which keeps the text on each side apart
    // as it showed; at the leaf's first or last line that break goes whole.
    if (text_above) {
        const Edit joined{text_below ? " " : "", Range{above.end, range.end},
                          Range::at(above.end + (text_below ? 1 : 0))};
        if (!ends_comment(source, joined))
            return joined.from(base);
    }
    // A line break behind a comment stays, as Backspace leaves it: the break after the lines goes instead,
    // since the comment takes the one before, and the empty line left would end the paragraph, or, at the
    // leaf's last line, stand before its end (a proof's box would go to a line of its own).
    if (text_below || (text_above && next))
        return Edit{"", Range{range.start, next->start}, Range::at(range.start)}.from(base);
    // The one line of a statement's body, emptied, goes whole rather than leave a blank line that nobody
    // typed: the statement is as it is with nothing in it yet, its `\end` on the line after its `\begin` and
    // the caret in its paragraph at the start of the `\end` line, or, with text on its `\begin` line, that
    // line with the caret at its end.
    const auto starts = [&](Range line, std::string_view with) {
        return trim(source.substr(line.start, line.size())).starts_with(with);
    };
    if (next && first.start > 0 && starts(above, "\\begin{") &&
        starts(editing::line_at(source, next->start), "\\end{"))
        if (const auto header = sole_body(*projection.view(here->chunk), here->leaf))
            return *header ? Edit{"", Range{above.end, last.end}, Range::at(above.end)}.from(base)
                           : Edit{"", Range{first.start, next->start}, Range::at(first.start)}.from(base);
    return edit;
}

/// `edit`, a removal of the last words on a statement's `\begin` line, with the blanks around them, when its
/// `\end` is on the line after: the line is then its `\begin` alone and the caret goes to the start of the
/// empty body, where the statement is typed in. Left behind the `\begin`, the caret would stand in its
/// markup, which the card then shows as LaTeX.
std::optional<Edit> emptying_title_line(const projection::Projection& projection,
                                        const projection::Owner& owner, const Edit& edit) {
    const auto view = projection.view(owner.chunk);
    const auto& leaf = view->leaves[owner.leaf];
    const auto* header = std::get_if<projection::leaf_role::Header>(&leaf.role);
    if (!header || header->flag != 2 || !edit.text.empty() || edit.range.empty())
        return std::nullopt;
    const std::size_t base = projection.chunks()[owner.chunk].start().value();
    const std::string_view chunk = projection.text(owner.chunk);
    const Range taken{edit.range.start - base, edit.range.end - base};
    // What the line shows beside the removal is blank: no atom, and text of spaces only.
    for (const auto& segment : leaf.segments) {
        const Range source{segment.source.start.value(), segment.source.end.value()};
        if (segment.hidden() || (taken.start <= source.start && source.end <= taken.end))
            continue;
        if (!segment.is_text())
            return std::nullopt;
        const Range before{source.start, std::max(source.start, std::min(source.end, taken.start))};
        const Range after{std::min(source.end, std::max(source.start, taken.end)), source.end};
        if (!ascii::all_whitespace(chunk.substr(before.start, before.size())) ||
            !ascii::all_whitespace(chunk.substr(after.start, after.size())))
            return std::nullopt;
    }
    const Range line = editing::line_at(chunk, taken.start);
    const auto next = editing::line_after(chunk, line.end);
    if (!next || taken.end > line.end ||
        !ascii::all_whitespace(chunk.substr(taken.end, line.end - taken.end)))
        return std::nullopt;
    // Only an empty body, its `\end` on the line after, takes the caret. A body going on below keeps it on
    // the
    // `\begin` line: at the start of the body's text, the next word typed would be joined to its first word,
    // and a display, a list or another environment there would take the caret into its markup.
    const Range below = editing::line_at(chunk, next->start);
    if (!trim(chunk.substr(below.start, below.size())).starts_with("\\end{"))
        return std::nullopt;
    std::size_t start = taken.start;
    while (start > line.start && (chunk[start - 1] == ' ' || chunk[start - 1] == '\t'))
        --start;
    const Range removed{base + start, base + line.end};
    return Edit{"", removed, Range::at(removed.start + next->line_break.size())};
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

namespace {

/// Formatting that Enter closes before a paragraph break and opens again after it.
bool reopened_across_breaks(const projection::Occurrence& entry) {
    if (!entry.construct || !entry.group)
        return false;
    switch (entry.construct->role) {
    case ConstructRole::TextStyle:
    case ConstructRole::Color:
    case ConstructRole::Link: return true;
    default: return false;
    }
}

/// Whether only an item's marker and the opening markup of formatting, shown or not, lie between the start
/// `leaf_start` of the caret's leaf and the caret: the start of its text, where Enter inside formatting puts
/// the caret.
bool behind_opening_markup(const projection::Projection& projection, const CaretContext& here,
                           std::size_t leaf_start, std::size_t caret) {
    const std::size_t base = projection.chunks()[here.chunk].start().value();
    const std::string_view text = projection.text(here.chunk);
    const auto past_white = [&](std::size_t at) {
        while (at < text.size() && ascii::is_whitespace(text[at]))
            ++at;
        return at;
    };
    std::size_t at = past_white(leaf_start - base);
    if (text.substr(at).starts_with("\\item"))
        at = past_white(item::past_item_marker(text, at));
    const auto constructs = projection.view(here.chunk)->constructs;
    bool opened = false;
    while (at < caret - base) {
        const auto entry = std::ranges::find_if(constructs, [&](const projection::Occurrence& entry) {
            return reopened_across_breaks(entry) && entry.start.value() == at &&
                   entry.group->start.value() <= caret - base;
        });
        if (entry == constructs.end())
            return false;
        at = entry->group->start.value();
        opened = true;
    }
    return opened && at == caret - base;
}

/// The source that Enter wrote where it split a paragraph inside formatting: the formatting's closing markup,
/// the white space of the break, and the same formatting opened again.
struct Reopened {
    Range markup;
    Range white;
};

/// Whether `range` of `source` (whose first byte is at `base`), which runs from the text of the leaf `above`
/// to that of the leaf below it, is that source, the closing markup lying at its start or just before it.
std::optional<Reopened> reopened_formatting(const projection::Projection& projection, projection::Owner above,
                                            std::string_view source, std::size_t base, Range range) {
    const auto white_start =
        std::ranges::find_if(source.substr(range.start, range.size()), ascii::is_whitespace);
    const std::size_t white = range.start + (white_start - (source.begin() + range.start));
    if (white >= range.end)
        return std::nullopt;
    const auto past_white = [&](std::size_t at) {
        while (at < range.end && ascii::is_whitespace(source[at]))
            ++at;
        return at;
    };
    // Between two items the break holds the second one's marker.
    std::size_t text_end = past_white(white);
    if (source.substr(text_end, range.end - text_end).starts_with("\\item"))
        text_end = past_white(item::past_item_marker(source, text_end));

    const std::size_t chunk_start = projection.chunks()[above.chunk].start().value();
    const auto view = projection.view(above.chunk);
    const std::string_view text = projection.text(above.chunk);
    if (chunk_start < base || chunk_start - base + text.size() < white)
        return std::nullopt;
    // From the break back over the closing markup, outermost formatting first.
    std::size_t closing = white;
    std::string opening;
    for (;;) {
        const auto entry = std::ranges::find_if(view->constructs, [&](const projection::Occurrence& entry) {
            return reopened_across_breaks(entry) && chunk_start + entry.end.value() == base + closing &&
                   entry.group->end < entry.end;
        });
        if (entry == view->constructs.end())
            break;
        opening += projection::local_slice(text, {entry->start, entry->group->start});
        closing = chunk_start + entry->group->end.value() - base;
    }
    if (opening.empty() || closing > range.start || source.substr(text_end, range.end - text_end) != opening)
        return std::nullopt;
    return Reopened{{closing, range.end}, {white, text_end}};
}

/// The join of two leaves as if the formatting closed and opened again between them were not there: the
/// formatting goes on over the joined text.
Edit join_reopened(std::string_view source, const Reopened& reopened, bool forward) {
    const Range range = reopened.markup;
    const Range white = reopened.white;
    std::string without(source.substr(0, range.start));
    without += source.substr(white.start, white.size());
    without += source.substr(range.end);
    Edit edit = join(without, range.start, range.start + white.size(), forward);
    // The join may take the white space around the range too, which after it lies further on in the source.
    edit.range.end += range.size() - white.size();
    return edit;
}

/// Backspace or Delete that steps into a chip shown as its source, as it shows while the caret touches it:
/// from the chip's edge, or over a brace of its argument. The whole chip goes, as it does over the chip
/// drawn closed, where taking one of its characters would leave markup without its partner. A footnote
/// goes whole from its edge; inside a command's name or a key the source is edited as such.
std::optional<Edit> into_open_chip(const projection::Projection& projection, std::size_t chunk, Range range,
                                   bool forward) {
    const auto view = projection.view(chunk);
    const std::size_t base = projection.chunks()[chunk].start().value();
    const std::string_view text = projection.text(chunk);
    for (const auto& entry : view->constructs) {
        if (!entry.construct || !entry.group ||
            (entry.construct->role != ConstructRole::Chip && entry.construct->role != ConstructRole::Note))
            continue;
        const Range chip{base + entry.start.value(), base + entry.end.value()};
        if (range.start < chip.start || range.end > chip.end || range.empty())
            continue;
        const std::size_t content = entry.group->start.value();
        const std::size_t content_end = entry.group->end.value();
        const auto holds = [&](std::size_t local, char brace) {
            return local < text.size() && text[local] == brace && range.start <= base + local &&
                   base + local < range.end;
        };
        const bool from_edge = forward ? range.start == chip.start : range.end == chip.end;
        // A footnote's text is longer than a key: from inside it, the braces stay where they are.
        const bool over_brace = entry.construct->role == ConstructRole::Chip &&
                                ((content > 0 && holds(content - 1, '{')) || holds(content_end, '}'));
        if (from_edge || over_brace)
            return insert(chip.start, chip.end, "");
    }
    return std::nullopt;
}

/// A word key from the edge of an inline formula, into it: the formula is one word, taken whole as a chip is.
/// Its source shows while the caret touches it, and a word of that source would leave the formula broken or
/// changed where the user sees one formula.
std::optional<Edit> whole_formula(const projection::Projection& projection, std::size_t chunk,
                                  std::size_t caret, std::size_t target, bool forward) {
    const auto view = projection.view(chunk);
    const std::size_t base = projection.chunks()[chunk].start().value();
    for (const auto& entry : view->constructs) {
        if (!entry.construct || entry.construct->role != ConstructRole::InlineMath || !entry.group)
            continue;
        const Range formula{base + entry.start.value(), base + entry.end.value()};
        const bool into = forward ? caret == formula.start && target > formula.start
                                  : caret == formula.end && target < formula.end;
        if (into)
            return insert(formula.start, formula.end, "");
    }
    return std::nullopt;
}

/// The text of formatting that goes and leaves it: a URL's address stays as text that prints it.
std::string formatting_text(const projection::Occurrence& entry, std::string_view text) {
    std::string kept(
        text.substr(entry.group->start.value(), entry.group->end.value() - entry.group->start.value()));
    return projection::is_url(entry, text) ? escape(kept) : kept;
}

/// A character removed over the closing brace, or the first character of the opening markup, of formatting
/// that opens to its source as the caret touches it (`\emph`, `\underline`, a link): the formatting goes and
/// its text stays, as it does over the markup of formatting shown as its marks. Taking the brace alone would
/// leave the command without its partner, so the removal kept it and the key did nothing.
std::optional<Edit> out_of_open_formatting(const projection::Projection& projection, std::size_t chunk,
                                           Range range, bool forward) {
    const auto view = projection.view(chunk);
    const std::size_t base = projection.chunks()[chunk].start().value();
    const std::string_view text = projection.text(chunk);
    for (const auto& entry : view->constructs) {
        if (!reopened_across_breaks(entry))
            continue;
        const Range whole{base + entry.start.value(), base + entry.end.value()};
        const Range content{base + entry.group->start.value(), base + entry.group->end.value()};
        const bool over_closing = !forward && range == Range{content.end, whole.end} &&
                                  text.substr(entry.group->end.value(), 1) == "}";
        const bool over_opening = forward && range.start == whole.start && range.end <= content.start;
        if (!over_closing && !over_opening)
            continue;
        std::string kept = formatting_text(entry, text);
        const std::size_t caret = over_closing ? whole.start + kept.size() : whole.start;
        return Edit{std::move(kept), whole, Range::at(caret)};
    }
    return std::nullopt;
}

/// Backspace from the start of a note's text, or of formatting's text shown with its source, over the brace
/// that opens it: the brace alone would leave the command without its argument and the closing brace without
/// its partner. The braces stay where they are, as Delete at the text's end leaves them, and the caret steps
/// out before the command.
std::optional<Edit> out_of_open_text(const projection::Projection& projection, std::size_t chunk, Range range,
                                     bool forward) {
    if (forward)
        return std::nullopt;
    const auto view = projection.view(chunk);
    const std::size_t base = projection.chunks()[chunk].start().value();
    const std::string_view text = projection.text(chunk);
    for (const auto& entry : view->constructs) {
        if (!entry.construct || !entry.group ||
            (entry.construct->role != ConstructRole::Note && !reopened_across_breaks(entry)))
            continue;
        const std::size_t content = entry.group->start.value();
        if (content > 0 && text[content - 1] == '{' && range == Range{base + content - 1, base + content})
            return Edit::select(Range::at(base + entry.start.value()));
    }
    return std::nullopt;
}

/// A key that takes the backslash of the command that opens a chip, a note or formatting shown as its source,
/// every letter of its name, or a brace or bracket of the arguments before its text, as Backspace at
/// `\|cite{knuth}`, `\href{|u}{text}` or Ctrl+Backspace at `\cite|{knuth}`: the markup left would be no
/// command, its braces text or an escaped brace that the other no longer closes. A
/// chip goes whole, as over its braces; formatting goes and its text stays, as Delete takes it from before
/// its command; a note's text is too long to go with it, so the caret steps out before the command and
/// nothing is taken. Letters of the name short of all of them are edited as such.
std::optional<Edit> keeping_command(const projection::Projection& projection, std::size_t chunk, Range range,
                                    bool forward) {
    if (range.empty())
        return std::nullopt;
    const auto view = projection.view(chunk);
    const std::size_t base = projection.chunks()[chunk].start().value();
    const std::string_view text = projection.text(chunk);
    for (const auto& entry : view->constructs) {
        if (!entry.construct || !entry.group)
            continue;
        const ConstructRole role = entry.construct->role;
        const bool formatting = reopened_across_breaks(entry);
        if (role != ConstructRole::Chip && role != ConstructRole::Note && !formatting)
            continue;
        const std::size_t start = entry.start.value();
        if (start >= text.size() || text[start] != '\\')
            continue;
        std::size_t name_end = start + 1;
        while (name_end < text.size() && ascii::is_alpha(text[name_end]))
            ++name_end;
        const Range whole{base + start, base + entry.end.value()};
        const Range name{base + start + 1, base + name_end};
        const Range opening{whole.start, base + entry.group->start.value()};
        if (!opening.contains(range) || !selection::shown_as_source(projection, name.start))
            continue;
        const bool takes_backslash = range.start == whole.start;
        const bool takes_name = !name.empty() && range.start <= name.start && name.end <= range.end;
        // The brace that opens the text is the text's edge, which the rules for its edges keep.
        const std::size_t before_text = opening.end - 1;
        const std::string_view taken =
            range.start < before_text
                ? text.substr(range.start - base, std::min(range.end, before_text) - range.start)
                : std::string_view();
        const bool takes_delimiter = taken.find_first_of("{}[]") != std::string_view::npos;
        if (!takes_backslash && !takes_name && !takes_delimiter)
            continue;
        if (role == ConstructRole::Chip)
            return insert(whole.start, whole.end, "");
        if (role == ConstructRole::Note)
            return Edit::select(Range::at(forward ? range.start : whole.start));
        std::string kept = formatting_text(entry, text);
        return Edit{std::move(kept), whole, Range::at(whole.start)};
    }
    return std::nullopt;
}

/// The innermost argument that a word's step from `caret` leaves through its brace, of a chip, a note,
/// formatting or a formula: the word ends at the argument's edge, where the text the user sees ends.
std::optional<std::size_t> argument_edge(const projection::Projection& projection, std::size_t chunk,
                                         std::size_t caret, std::size_t target, bool forward) {
    const auto view = projection.view(chunk);
    const std::size_t base = projection.chunks()[chunk].start().value();
    std::optional<projection::LocalRange> inner;
    for (const auto& entry : view->constructs) {
        if (!entry.construct || !entry.group)
            continue;
        const auto role = entry.construct->role;
        if (role != ConstructRole::Chip && role != ConstructRole::Note && role != ConstructRole::InlineMath &&
            !reopened_across_breaks(entry))
            continue;
        const std::size_t start = base + entry.group->start.value();
        const std::size_t end = base + entry.group->end.value();
        const bool leaves = forward ? target > end : target < start;
        if (caret < start || caret > end || !leaves)
            continue;
        if (!inner || entry.group->start.value() >= inner->start.value())
            inner = entry.group;
    }
    if (!inner)
        return std::nullopt;
    return base + (forward ? inner->end.value() : inner->start.value());
}

/// The markup that opens or closes an environment or a display formula, `\begin{name}`, `\end{name}`, `\[`,
/// `\]` or `$$`, that a character's step from the caret to `target` lands inside of, the caret standing
/// outside it. Taking that piece of it would leave the construct unopened or open, and the text around it
/// would fall out of it or into it.
std::optional<Range> into_construct_markup(const projection::Projection& projection, std::size_t caret,
                                           std::size_t target) {
    const auto near =
        projection.excerpt(projection::At{std::min(caret, target)}, projection::At{std::max(caret, target)});
    const std::string_view text = near.text();
    const std::size_t base = near.base();
    if (std::min(caret, target) < base || std::max(caret, target) - base > text.size())
        return std::nullopt;
    const std::size_t at = target - base;
    if (at == 0 || at >= text.size())
        return std::nullopt;
    const std::size_t line = quorbin::line_start(text, at);
    // Markup in a comment is the comment's text.
    if (at > line + editing::uncommented(text.substr(line, editing::line_end(text, at) - line)).size())
        return std::nullopt;
    const auto piece = [&](std::size_t start, std::size_t end) -> std::optional<Range> {
        const Range markup{base + start, base + end};
        if (caret > markup.start && caret < markup.end)
            return std::nullopt;
        return markup;
    };
    for (const std::string_view side : {std::string_view("\\end{"), std::string_view("\\begin{")}) {
        const std::size_t from = text.rfind(side, at - 1);
        if (from == std::string_view::npos || from < line)
            continue;
        const std::size_t name = from + side.size();
        const std::size_t close = text.find('}', name);
        if (close != std::string_view::npos && close >= at &&
            projection::construct::environment(text.substr(name, close - name)))
            return piece(from, close + 1);
    }
    const std::string_view pair = text.substr(at - 1, 2);
    const bool escaped = at >= 2 && text[at - 2] == '\\';
    if ((pair == "\\]" || pair == "\\[") && !escaped)
        return piece(at - 1, at + 1);
    if (pair == "$$" && !escaped) {
        // Two dollars open or end a display shown as its source or as its picture; between two formulas in a
        // line they close one and open the next.
        const auto owner = projection.owner(projection::At{target});
        const auto view = owner ? projection.view(owner->chunk) : nullptr;
        const auto* leaf = view ? &view->leaves[owner->leaf] : nullptr;
        if (leaf && (leaf->is<projection::leaf_role::Source>() || leaf->is<projection::leaf_role::Picture>()))
            return piece(at - 1, at + 1);
    }
    return std::nullopt;
}

/// The edge of the construct markup that the blanks beside the caret on its line run up to, if any: `\[ |y`
/// or `y| \]`. A word's step from the caret stops there rather than run on over the markup.
std::optional<std::size_t> construct_markup_past_blanks(const projection::Projection& projection,
                                                        std::size_t caret, bool forward) {
    const auto near = projection.excerpt(projection::At{caret});
    const std::string_view text = near.text();
    if (!near.holds(caret))
        return std::nullopt;
    std::size_t at = caret - near.base();
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    if (forward) {
        while (at < text.size() && blank(text[at]))
            ++at;
        if (at == caret - near.base() || at + 1 >= text.size())
            return std::nullopt;
        const std::size_t edge = near.base() + at;
        const auto markup = into_construct_markup(projection, caret, edge + 1);
        return markup && markup->start == edge ? std::optional(edge) : std::nullopt;
    }
    while (at > 0 && blank(text[at - 1]))
        --at;
    if (at == caret - near.base() || at < 2)
        return std::nullopt;
    const std::size_t edge = near.base() + at;
    const auto markup = into_construct_markup(projection, caret, edge - 1);
    return markup && markup->end == edge ? std::optional(edge) : std::nullopt;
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

std::optional<Edit> tab(const projection::Projection& projection, std::size_t start, std::size_t end,
                        bool backwards) {
    const auto found = context(projection, end);
    if (!found)
        return std::nullopt;
    using namespace projection::leaf_role;
    if (const auto* cell = std::get_if<Cell>(&found->role)) {
        auto moved = table::step(projection, found->chunk, *cell, end, backwards);
        if (const auto* edit = moved.as_edit())
            return *edit;
        return std::nullopt;
    }
    if (backwards)
        return item::indent(projection, {start, end}, editing::ItemMove::Outdent);
    // Inline wrappers ask the same question: a selection across list items is not one piece.
    const bool across_items = cut::cut(projection, {start, end}, 3) == cut::spans_items;
    std::optional<Edit> nested;
    if (!across_items)
        nested = item::indent(projection, {start, end}, editing::ItemMove::Indent);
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
