#include "latex/editing/lines.h"
#include "latex/projection/construct.h"
#include "latex/rules/keys.h"
#include "latex/rules/keys_parts.h"
#include "support/ascii.h"
#include "support/strings.h"

#include <algorithm>

// Backspace and Delete at the markup of environments and displays, and at the lines of a paragraph, an item
// or a statement's body, which a removal must not leave blank.

namespace quorbin::latex::rules::keys {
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

}  // namespace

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

}  // namespace quorbin::latex::rules::keys
