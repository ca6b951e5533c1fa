#include "latex/editing/lines.h"
#include "latex/rules/balance.h"
#include "latex/rules/formula.h"
#include "latex/rules/gap.h"
#include "latex/rules/item.h"
#include "latex/rules/keys.h"
#include "latex/rules/table.h"
#include "support/ascii.h"
#include "support/strings.h"

#include <algorithm>

// What Enter and Shift+Enter write in the visual editor: the break in the leaf's kind, at the edges of its
// source lines, around the inline wrappers open over it and after a comment the caret stands in.

namespace quorbin::latex::rules::keys {
namespace {

using projection::ConstructRole;

bool is_keyword(const projection::Occurrence& entry) {
    return entry.construct && (entry.construct->role == ConstructRole::Keywords ||
                               entry.construct->role == ConstructRole::Chemistry);
}

bool is_inline_wrapper(const projection::Occurrence& entry) {
    if (!entry.construct)
        return false;
    switch (entry.construct->role) {
    case ConstructRole::TextStyle:
    case ConstructRole::Color:
    case ConstructRole::Verb:
    case ConstructRole::Link: return true;
    default: return false;
    }
}

/// The line break that ends `at`'s line, and where the next line starts.
Edit line_breaks(std::string_view source, std::size_t at, std::size_t count, std::size_t caret_breaks) {
    const auto next = editing::line_after(source, at);
    if (!next)
        return insert(source.size(), source.size(), "\n");
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += next->line_break;
    return Edit{text, Range::at(next->start),
                Range::at(next->start + next->line_break.size() * caret_breaks)};
}

std::pair<std::string_view, std::optional<std::string_view>> next_two_lines(std::string_view source,
                                                                            std::size_t start) {
    const std::size_t end = editing::line_end(source, start);
    std::string_view first = source.substr(start, end - start);
    if (first.ends_with('\r'))
        first.remove_suffix(1);
    const auto after = editing::line_after(source, start);
    if (!after)
        return {first, std::nullopt};
    const std::size_t second_end = editing::line_end(source, after->start);
    return {first, source.substr(after->start, second_end - after->start)};
}

/// The line breaks that end `at`'s line: `for_text` of the next line's text where it has some, else one
/// before a blank line that text follows and none before one that ends the source, and `extra` more, which
/// the caret goes past.
Edit breaks_before_next(std::string_view source, std::size_t at, std::size_t extra,
                        FunctionRef<std::size_t(std::string_view)> for_text) {
    const auto next = editing::line_after(source, at);
    if (!next)
        return insert(source.size(), source.size(), "\n");
    const auto [line, after] = next_two_lines(source, next->start);
    std::size_t count = 0;
    if (const std::string_view text = trim(line); !text.empty())
        count = for_text(text);
    else
        count = after && !trim(*after).empty() ? 1 : 0;
    return line_breaks(source, at, count + extra, extra);
}

/// Inline wrappers open around the break are closed before it and opened again after it.
Edit split_inline(const projection::Projection& projection, std::size_t pos, std::size_t end, Edit edit) {
    const std::size_t chunk = projection.chunk_at(projection::At{pos});
    if (edit.range != Range{pos, end} || !edit.selection.empty() ||
        projection.chunk_at(projection::At{end}) != chunk)
        return edit;
    const std::size_t caret = edit.selection.start;
    if (caret < pos || caret > pos + edit.text.size())
        return edit;
    const std::size_t base = projection.chunks()[chunk].start().value();
    const auto view = projection.view(chunk);
    const std::size_t s0 = pos - base;
    const std::size_t e = end - base;

    std::optional<projection::Local> block;
    for (const auto& entry : view->constructs)
        if (!is_inline_wrapper(entry) && entry.start.value() < s0 && e < entry.end.value())
            block = std::max(block.value_or(projection::Local{}), entry.start);
    std::vector<const projection::Occurrence*> wrappers;
    for (const auto& entry : view->constructs)
        if (is_inline_wrapper(entry) && entry.group && entry.group->start.value() <= s0 &&
            e <= entry.group->end.value() && (!block || entry.start > *block))
            wrappers.push_back(&entry);
    if (wrappers.empty())
        return edit;
    std::ranges::sort(wrappers, [](const auto* a, const auto* b) {
        return std::tuple{a->start, a->end, a->group->start, a->group->end} <
               std::tuple{b->start, b->end, b->group->start, b->group->end};
    });

    std::size_t s = s0;
    while (!wrappers.empty() && s == wrappers.back()->group->start.value()) {
        s = wrappers.back()->start.value();
        wrappers.pop_back();
    }
    std::size_t big_e = e;
    while (!wrappers.empty() && big_e == wrappers.back()->group->end.value()) {
        big_e = wrappers.back()->end.value();
        wrappers.pop_back();
    }
    const std::string_view text = projection.text(chunk);
    std::string joined(text.substr(e, big_e - e));
    for (auto it = wrappers.rbegin(); it != wrappers.rend(); ++it)
        joined += projection::local_slice(text, {(*it)->group->end, (*it)->end});
    const std::size_t lead = joined.size();
    joined += edit.text;
    for (const auto* wrapper : wrappers)
        joined += text.substr(wrapper->start.value(), wrapper->group->start.value() - wrapper->start.value());
    joined += text.substr(s, s0 - s);
    const std::size_t start = base + s;
    const std::size_t new_caret =
        caret == pos + edit.text.size() ? start + joined.size() : start + (caret - pos) + lead;
    return Edit{std::move(joined), {start, base + big_e}, Range::at(new_caret)};
}

/// `step`, which reads the line of `pos` and the two lines after it, with the selection to `to` taken away
/// first, on the chunks around them: a chunk holds whole lines and a blank line belongs to the chunk before
/// it, so the chunks from the one of `pos` to two after the one of `to` hold those lines.
Edit on_lines_after(const projection::Projection& projection, std::size_t pos, std::size_t to,
                    FunctionRef<Edit(std::string_view, std::size_t)> step) {
    const auto near = projection.excerpt(projection::At{pos}, projection::At{to}, 2);
    const std::size_t base = near.base();
    return replacing(near.text(), pos - base, to - base, step).from(base);
}

/// The break that Enter makes in a leaf of `context`'s kind, from `pos` to `to`.
Edit break_edit(const projection::Projection& projection, const CaretContext& context, std::size_t pos,
                std::size_t to, bool line_break) {
    // Each break reads the lines around the caret, in the chunks that hold them.
    using namespace projection::leaf_role;
    if (context.is<Picture>() || context.is<Source>()) {
        // The caret's line and the one above it are in the chunks around it.
        const auto near = projection.excerpt(projection::At{pos});
        const std::size_t here = pos - near.base();
        const std::string_view indent = indent_before(near.text(), here);
        const std::size_t start = near.base() + line_start(near.text(), here);
        const std::string text = "\n" + std::string(indent);
        if (pos == start + indent.size()) {
            // Before a block's first line the line would open outside it, behind the blank line that
            // already parts it from the text above, where nothing shows it: as at a paragraph's start,
            // nothing is written.
            const auto above = editing::line_before(near.text(), here);
            if (pos == to && start <= projection.chunks()[context.chunk].start().value() &&
                (!above || ascii::all_whitespace(*above)))
                return Edit::select(Range::at(pos));
            return Edit{text, {start, to}, Range::at(pos + 1)};
        }
        return insert(pos, to, text);
    }
    if (const auto* header = std::get_if<Header>(&context.role)) {
        const bool extra = header->flag == 2;
        return on_lines_after(projection, pos, to, [&](std::string_view text, std::size_t at) {
            return into_body(text, at, extra);
        });
    }
    if (const auto* cell = std::get_if<Cell>(&context.role)) {
        const auto moved = table::enter(projection, context.chunk, *cell, to, line_break);
        if (const auto* edit = moved.as_edit())
            return *edit;
        return Edit::select(Range::at(to));
    }
    if (context.is<Caption>())
        return insert(pos, to, "\n");
    if (context.is<Label>())
        return Edit::select(Range::at(to));
    if (context.is<Heading>()) {
        if (pos == to)
            if (const auto title = heading_titled_at(projection, pos)) {
                // A chunk starts at a line's start, so the heading's line starts in the heading's chunk.
                const auto near = projection.excerpt(projection::At{title->heading.start},
                                                     projection::At{title->heading.start}, 0);
                const std::size_t start =
                    near.base() + line_start(near.text(), title->heading.start - near.base());
                return Edit{"\n\n", Range::at(start), Range::at(pos + 2)};
            }
        // Below the heading's last line: a title wrapped over lines goes on below the caret's.
        const auto& heading = projection.chunks()[context.chunk];
        const std::size_t from = std::max(to, heading.start().value() + heading.span.content_len.value());
        return on_lines_after(projection, pos, to, [&](std::string_view text, std::size_t at) {
            // `at` is where the caret stands in `text`, which the selection's bytes have left.
            return below(text, at + (from - to));
        });
    }
    if (const auto* item = std::get_if<Item>(&context.role)) {
        if (line_break)
            return insert(pos, to, "\\\\\n");
        return item::enter(projection, context.chunk, *item, pos, to, context.blank);
    }
    // A paragraph.
    if (!context.blank) {
        if (line_break)
            return insert(pos, to, "\\\\\n");
        // The caret's line is in the chunks around it.
        const auto near = projection.excerpt(projection::At{pos});
        return insert(pos, to, "\n\n" + std::string(indent_before(near.text(), pos - near.base())));
    }
    if (pos == to)
        if (auto left = item::enter_on_empty_end(projection, pos))
            return *left;
    const auto near = projection.excerpt(projection::At{pos});
    const std::size_t start = near.base() + line_start(near.text(), pos - near.base());
    const std::string_view before = near.text().substr(start - near.base(), pos - start);
    if (!ascii::all_whitespace(before))
        return Edit{"\n", {pos, to}, Range::at(pos + 1)};
    return Edit{"\n" + std::string(before), {start, to}, Range::at(pos + 1)};
}

/// Where Enter in a paragraph's text meets a line break of the source: at the end of a source line whose
/// paragraph goes on below, the break goes before the next line's text, which starts the new paragraph; at
/// the start of a paragraph, which a blank line already separates, nothing is written, for no empty paragraph
/// could be seen; at the end of one, a blank line more makes the gap place after it, which takes the caret.
std::optional<Edit> break_at_line_edge(const projection::Projection& projection, std::size_t pos) {
    // It reads the caret's line, the one above it and the two below it. Chunks hold whole lines and a blank
    // line belongs to the chunk before it, so those lie in the chunks from two before the caret's to two
    // after it. Offsets into `lines` are the text's less `base`.
    const auto near = projection.excerpt(projection::At{pos}, projection::At{pos}, 2);
    const std::string_view lines = near.text();
    const std::size_t base = near.base();
    const std::size_t here_at = pos - base;
    const std::size_t start = line_start(lines, here_at);
    const std::size_t end = editing::line_end(lines, here_at);
    const bool text_before = !ascii::all_whitespace(lines.substr(start, here_at - start));
    const bool text_after = !ascii::all_whitespace(lines.substr(here_at, end - here_at));
    if (text_before == text_after)
        return std::nullopt;
    const auto here = projection.owner(projection::At{pos});
    const auto blank_line = [&](std::size_t at) {
        return ascii::all_whitespace(lines.substr(at, editing::line_end(lines, at) - at));
    };
    // One line break before `at`, the start of a line of this paragraph; the caret before its text.
    const auto split_before = [&](std::size_t at, std::string_view line_break) {
        const std::size_t indent = editing::line_indent(lines.substr(at));
        const std::size_t place = base + at;
        Edit edit = split_inline(
            projection, place, place,
            Edit{std::string(line_break), Range::at(place), Range::at(place + line_break.size())});
        edit.selection = Range::at(edit.selection.start + indent);
        return edit;
    };
    if (!text_before) {
        const auto above = editing::line_before(lines, here_at);
        if (!above || ascii::all_whitespace(*above))
            return Edit::select(Range::at(pos));
        const std::size_t above_start = static_cast<std::size_t>(above->data() - lines.data());
        const std::string_view content = trim(*above);
        const std::size_t content_end =
            above_start + static_cast<std::size_t>(content.data() - above->data()) + content.size();
        const std::size_t last = content_end - 1;
        // The line above goes on this paragraph when its end is a place of the caret's leaf: its last byte
        // may be hidden markup, as the closing dollar of a formula or the brace of a citation.
        if (!here || projection.owner(projection::At{base + content_end}) != here)
            return Edit::select(Range::at(pos));
        return split_before(start, editing::line_end_at(lines, last));
    }
    const auto next = editing::line_after(lines, here_at);
    if (!next)
        return std::nullopt;
    if (blank_line(next->start)) {
        const auto after = editing::line_after(lines, next->start);
        if (!after || blank_line(after->start))
            return std::nullopt;
        // A gap place stands only between chunks. Where the next paragraph lies in the caret's chunk, as the
        // paragraphs of a statement or a proof do, the line written before the blank one would make no place
        // for the caret: what is typed there would go on the paragraph above. The paragraph break at the
        // caret gives the new paragraph its line between blank ones.
        // The line below may hold no leaf of its own, as an environment's `\begin` does: its chunk tells.
        const std::size_t after_text = after->start + editing::line_indent(lines.substr(after->start));
        if (here && projection.chunk_at(projection::At{base + after_text}) == here->chunk)
            return std::nullopt;
        return Edit{std::string(next->line_break), Range::at(base + next->start),
                    Range::at(base + next->start)};
    }
    const std::size_t indent = editing::line_indent(lines.substr(next->start));
    if (!here || projection.owner(projection::At{base + next->start + indent}) != here)
        return std::nullopt;
    return split_before(next->start, next->line_break);
}

/// Shift+Enter at the end of a source line whose paragraph goes on below: `text`, the line break, is written
/// before the line's own break, for one written after the caret would leave a blank line there that ends the
/// paragraph; the caret goes to the next line's text, which the break starts. Inline wrappers open over the
/// line's end are closed and opened again around a break written at the caret, which this one is not.
std::optional<Edit> line_break_at_line_end(const projection::Projection& projection, std::size_t pos,
                                           std::string_view text) {
    if (const Edit at_caret{std::string(text), Range::at(pos), Range::at(pos + text.size())};
        split_inline(projection, pos, pos, at_caret).text != at_caret.text)
        return std::nullopt;
    // The caret's line and the one after it lie in the caret's chunk and the one after.
    const auto near = projection.excerpt(projection::At{pos}, projection::At{pos}, 1);
    const std::string_view lines = near.text();
    const std::size_t base = near.base();
    const std::size_t here = pos - base;
    if (!ascii::all_whitespace(lines.substr(here, editing::line_end(lines, here) - here)))
        return std::nullopt;
    const auto next = editing::line_after(lines, here);
    if (!next)
        return std::nullopt;
    const std::size_t text_start = next->start + editing::line_indent(lines.substr(next->start));
    const auto owner = projection.owner(projection::At{pos});
    if (!owner ||
        ascii::all_whitespace(
            lines.substr(next->start, editing::line_end(lines, next->start) - next->start)) ||
        projection.owner(projection::At{base + text_start}) != owner)
        return std::nullopt;
    return Edit{std::string(text), Range::at(pos), Range::at(base + text_start + text.size())};
}

/// The `%` comment of `leaf` that chunk offset `at` stands in or at the end of.
std::optional<projection::LocalRange> comment_at(const projection::Leaf& leaf, std::size_t at) {
    for (const auto& segment : leaf.segments)
        if (segment.is_text() && segment.style.has(projection::Style::Comment) &&
            segment.source.start.value() < at && at <= segment.source.end.value())
            return segment.source;
    return std::nullopt;
}

/// Enter with the caret in a comment of a paragraph or list item, whose text runs to the end of its line (and
/// so is never blank): the break goes after that line, for whatever follows the `%` there is the comment's
/// and whatever follows the break is the document's. The comment stays whole; a selection that reaches into
/// it takes only the text before it.
Edit enter_after_comment(const projection::Projection& projection, const CaretContext& context,
                         std::size_t start, std::size_t end, Range comment, bool line_break) {
    using namespace projection::leaf_role;
    const std::size_t pos = comment.end;
    Edit edit = [&] {
        if (line_break) {
            const std::string_view text = "\n\\\\";
            return line_break_at_line_end(projection, pos, text)
                .value_or(Edit{std::string(text), Range::at(pos), Range::at(pos + text.size())});
        }
        if (context.is<Paragraph>())
            if (auto edge = break_at_line_edge(projection, pos))
                return *edge;
        return break_edit(projection, context, pos, pos, line_break);
    }();
    edit = split_inline(projection, pos, pos, std::move(edit));
    // Markup closed before the break would be commented out: the break comes first.
    if (edit.range.start == pos && !edit.text.empty() && !edit.text.starts_with('\n') &&
        !edit.text.starts_with("\r\n")) {
        edit.text.insert(0, "\n");
        edit.selection = Range{edit.selection.start + 1, edit.selection.end + 1};
    }
    const std::size_t cut_end = start <= comment.start ? comment.start : end;
    if (start == cut_end)
        return edit;
    const auto near =
        projection.excerpt(projection::At{start}, projection::At{std::max(pos, edit.range.end)}, 0);
    const std::size_t base = near.base();
    const auto local = [&](Range range) { return Range{range.start - base, range.end - base}; };
    const std::vector<Edit> both{insert(start - base, cut_end - base, ""),
                                 Edit{edit.text, local(edit.range), local(edit.selection)}};
    if (auto merged = merge(near.text(), both))
        return merged->from(base);
    return edit;
}

}  // namespace

Edit into_body(std::string_view source, std::size_t at, bool extra_line) {
    return breaks_before_next(source, at, extra_line ? 1 : 0, [](std::string_view text) -> std::size_t {
        return text.size() > 4 && text.starts_with("\\end{") ? 1 : 2;
    });
}

Edit below(std::string_view source, std::size_t at) {
    return breaks_before_next(
        source, at, 0, [](std::string_view text) -> std::size_t { return text.starts_with('\\') ? 1 : 0; });
}

bool enter_only_takes_out(const projection::Projection& projection, std::size_t start, std::size_t end) {
    const auto cuts = balance::unpaired(projection, start, end);
    if (cuts.empty())
        return false;
    const auto from = projection.owner(projection::At{start});
    const auto to = projection.owner(projection::At{end});
    if (!from || !to || *from != *to)
        return true;
    return !std::ranges::all_of(cuts, [&](const balance::Cut& cut) {
        const auto view = projection.view(cut.delimiter.chunk);
        const auto* found = cut.delimiter.construct < view->constructs.size()
                                ? view->constructs[cut.delimiter.construct].construct
                                : nullptr;
        return cut.role == balance::Unpaired::Close && found && found->role == ConstructRole::ItemLabel;
    });
}

Edit enter(const projection::Projection& projection, std::size_t start, std::size_t end, bool line_break) {
    if (start == end) {
        if (const auto edge = gap::edge_line(projection, start))
            return Edit{"\n", Range::at(*edge), Range::at(*edge)};
        // In an empty statement the break would leave the caret on its `\end` line, showing it as LaTeX: the
        // paragraph takes a line of its own, where the caret stays.
        if (auto body = gap::empty_body_room(projection, start))
            return *body;
        if (!line_break)
            if (auto left = floats::leave(projection, start))
                return *left;
    }
    const auto found = context(projection, end);
    if (!found)
        return insert(start, end, "\n");
    // A paragraph break inside a formula is an error: in a display the formula's own rows break, and out of
    // an inline formula the break goes after it, as after a chip.
    if (auto in_display = formula::enter_in_display(projection, found->chunk, start, end,
                                                    found->is<projection::leaf_role::Source>()))
        return *in_display;
    const auto formula_end = formula::inline_end(projection, found->chunk, start, end);
    if (formula_end && start == end)
        return enter(projection, *formula_end, *formula_end, line_break);
    const std::size_t base = projection.chunks()[found->chunk].start().value();
    const auto view = projection.view(found->chunk);
    const std::size_t s = start >= base ? start - base : 0;
    const std::size_t e = end >= base ? end - base : 0;
    std::optional<std::size_t> enclosing_end;
    for (const auto& entry : view->constructs) {
        const bool chip = is_chip(entry) && entry.start.value() < s && e < entry.end.value();
        const bool keyword = is_keyword(entry) && entry.group && entry.group->start.value() <= s &&
                             e <= entry.group->end.value();
        if (chip || keyword)
            enclosing_end = std::max<std::size_t>(enclosing_end.value_or(0), entry.end.value());
    }
    if (formula_end)
        enclosing_end = std::max(enclosing_end.value_or(0), *formula_end - base);
    const std::size_t pos = enclosing_end ? base + *enclosing_end : start;
    const std::size_t to = enclosing_end ? pos : end;

    using namespace projection::leaf_role;
    if (!enclosing_end && (found->is<Paragraph>() || found->is<Item>()))
        if (const auto* leaf = view->leaf(found->leaf))
            if (const auto comment = comment_at(*leaf, e))
                return enter_after_comment(projection, *found, start, end,
                                           {base + comment->start.value(), base + comment->end.value()},
                                           line_break);
    if (!found->blank && start == end && !enclosing_end) {
        if (line_break && (found->is<Paragraph>() || found->is<Item>()))
            if (auto edge = line_break_at_line_end(projection, pos, "\\\\"))
                return *edge;
        if (!line_break && found->is<Paragraph>())
            if (auto edge = break_at_line_edge(projection, pos))
                return *edge;
    }
    Edit edit = break_edit(projection, *found, pos, to, line_break);
    if ((found->is<Paragraph>() || found->is<Item>()) && !found->blank)
        edit = split_inline(projection, pos, to, std::move(edit));
    if (enclosing_end && start < end) {
        // The selection and the break after the chips around it lie in the chunk of those chips.
        const auto near = projection.excerpt(projection::At{std::min(start, edit.range.start)},
                                             projection::At{std::max(end, edit.range.end)}, 0);
        const std::size_t base = near.base();
        const auto local = [&](Range range) { return Range{range.start - base, range.end - base}; };
        const std::vector<Edit> both{insert(start - base, end - base, ""),
                                     Edit{edit.text, local(edit.range), local(edit.selection)}};
        if (auto merged = merge(near.text(), both))
            return merged->from(base);
    }
    return edit;
}

}  // namespace quorbin::latex::rules::keys
