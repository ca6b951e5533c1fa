#include "latex/rules/gap.h"

#include "latex/editing/float.h"
#include "latex/editing/lines.h"
#include "latex/rules/balance.h"
#include "latex/rules/keys.h"
#include "support/ascii.h"
#include "support/strings.h"

#include <algorithm>

namespace quorbin::latex::rules::gap {
namespace {

using projection::ConstructRole;

/// The line that holds `at`, without its line break.
std::string_view line_at(std::string_view source, std::size_t at) {
    const std::size_t start = line_start(source, at);
    std::string_view line = source.substr(start, quorbin::line_end(source, at) - start);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

}  // namespace

bool follows_text(std::string_view source, std::size_t at) {
    const auto before = editing::line_before(source, at);
    return before && editing::line_block(*before) == editing::LineBlock::Text;
}

namespace {

/// Whether the line that starts at `line` is a paragraph's.
bool in_paragraph_chunk(const projection::Projection& projection, std::size_t line) {
    const auto& chunk = projection.chunks()[projection.chunk_at(projection::At{line})];
    return chunk.span.kind == projection::ChunkKind::Paragraph;
}

/// Whether text on the line after the one that starts at `line` would go on with prose there: the line is a
/// paragraph's, or a heading's whose labels prose follows.
bool ends_in_prose(const projection::Projection& projection, std::size_t line) {
    const std::size_t chunk = projection.chunk_at(projection::At{line});
    const auto kind = projection.chunks()[chunk].span.kind;
    if (kind != projection::ChunkKind::Heading)
        return kind == projection::ChunkKind::Paragraph;
    const auto view = projection.resting_view(chunk);
    return !view->blocks.empty() &&
           std::holds_alternative<projection::block::Paragraph>(view->blocks.back().value);
}

bool only_inclusions(const projection::ChunkView& view, std::string_view text) {
    bool any = false;
    std::size_t covered = 0;
    std::string rest;
    for (const auto& entry : view.constructs) {
        if (!entry.construct || entry.start.value() < covered)
            continue;
        const bool inclusion = entry.construct->role == ConstructRole::Chip &&
                               (entry.construct->chip() == projection::Chip::Include ||
                                entry.construct->chip() == projection::Chip::Bibliography ||
                                entry.construct->chip() == projection::Chip::BibliographyStyle);
        if (!inclusion)
            return false;
        rest += text.substr(covered, entry.start.value() - covered);
        covered = entry.end.value();
        any = true;
    }
    rest += text.substr(std::min(covered, text.size()));
    return any && is_blank(rest);
}

/// Where text typed just before or just after a display formula or diagram that stands on lines of its own
/// goes: on the formula's first or last line it would turn the formula into LaTeX shown as such, with the
/// text stuck to its markup. After it, the text starts the line below; before it, a paragraph above.
std::optional<Edit> display_room(const projection::Projection& projection, std::size_t caret) {
    // Most carets stand nowhere near a formula's delimiters, and the chunk need not be built again for them,
    // nor the whole text read: the chunks around the caret hold its line.
    const auto near = projection.excerpt(projection::At{caret});
    const std::string_view line = line_at(near.text(), caret - near.base());
    const std::size_t column =
        std::min(caret - near.base() - line_start(near.text(), caret - near.base()), line.size());
    const std::string_view before = trim(line.substr(0, column));
    const std::string_view after = trim(line.substr(column));
    const bool may_end =
        after.empty() && (before.ends_with("\\]") || before.ends_with("$$") || before.starts_with("\\end{"));
    const bool may_start = before.empty() && (after.starts_with("\\[") || after.starts_with("$$") ||
                                              after.starts_with("\\begin{"));
    if (!may_end && !may_start)
        return std::nullopt;
    // The formula is in the caret's chunk, and the line before it in that one or the one before.
    const std::string_view source = near.text();
    const std::size_t from = near.base();
    // A formula that shows its LaTeX draws the caret at its delimiter, and the text goes where it is drawn.
    if (const auto owner = projection.owner(projection::At{caret}))
        if (projection.view(owner->chunk)->leaves[owner->leaf].is<projection::leaf_role::Source>())
            return std::nullopt;
    const std::size_t chunk = projection.chunk_at(projection::At{caret});
    const std::size_t base = projection.chunks()[chunk].start().value();
    if (caret < base)
        return std::nullopt;
    for (const auto& entry : projection.resting_view(chunk)->constructs) {
        if (!entry.construct || (entry.construct->role != ConstructRole::DisplayMath &&
                                 entry.construct->role != ConstructRole::Diagram))
            continue;
        const std::size_t start = base + entry.start.value();
        const std::size_t end = base + entry.end.value();
        const std::size_t local_start = start - from;
        const std::size_t local_end = end - from;
        if (caret == end &&
            is_blank(line_at(source, local_end).substr(local_end - line_start(source, local_end))) &&
            is_blank(source.substr(line_start(source, local_start),
                                   local_start - line_start(source, local_start)))) {
            auto below = floats::past(projection, chunk, start, end);
            if (below && below->text.empty())
                if (auto there = gap_room(projection, below->selection.start))
                    return there;
            if (!below)
                return std::nullopt;
            const auto lines =
                projection.excerpt(projection::At{below->range.start}, projection::At{below->range.end});
            return below->with_line_ends_of(lines.text(), lines.base());
        }
        // A formula in a paragraph stays in it: the text goes on the paragraph's line above the formula.
        if (caret == start && start > 0 && source[local_start - 1] == '\n') {
            const std::string_view breaks = follows_text(source, local_start) ? "\n" : "\n\n";
            return Edit{std::string(breaks), Range::at(start), Range::at(start)}.with_line_ends_of(source,
                                                                                                   from);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<Edge> edge(const projection::Projection& projection, std::size_t chunk) {
    const auto& span = projection.chunks()[chunk].span;
    if (span.kind == projection::ChunkKind::DocumentEnd)
        return Edge::DocumentEnd;
    const auto view = projection.view(chunk);
    if (view->sole && view->sole->role == ConstructRole::Title)
        return Edge::TitleBlock;
    if (span.kind == projection::ChunkKind::Paragraph &&
        only_inclusions(*view, projection.text(chunk).substr(0, span.content_len.value())))
        return Edge::IncludeParagraph;
    return std::nullopt;
}

std::optional<std::size_t> edge_line(const projection::Projection& projection, std::size_t at) {
    if (projection.chunks().empty())
        return std::nullopt;
    const std::size_t chunk = projection.chunk_at(projection::At{at});
    const auto kind = edge(projection, chunk);
    if (!kind)
        return std::nullopt;
    const auto& span = projection.chunks()[chunk].span;
    // The lines read are the chunk's own: its content's last line, or its first.
    const std::string_view text = projection.text(chunk);
    const std::size_t base = span.start.value();
    if (kind == Edge::TitleBlock || kind == Edge::IncludeParagraph) {
        if (at == base)
            return base;
        if (at == base + span.content_len.value()) {
            const std::size_t feed = text.find('\n', span.content_len.value());
            if (feed != std::string_view::npos)
                return base + feed + 1;
        }
        return std::nullopt;
    }
    // The end of the document shows as one panel, with nothing of the notes after `\end{document}`: a caret
    // anywhere in it, as one put on the line in the source editor or after the notes by the panel's caret
    // stop, stands for the place before it, for text there would never be typeset.
    if (kind == Edge::DocumentEnd && at >= base)
        return base;
    return std::nullopt;
}

std::optional<Edit> gap_room(const projection::Projection& projection, std::size_t at) {
    if (projection.chunks().empty())
        return std::nullopt;
    at = std::min(at, projection.size());
    const std::size_t chunk = projection.chunk_at(projection::At{at});
    const auto& span = projection.chunks()[chunk].span;
    // Whether the caret stands in a gap is told by its own line, which the chunks around it hold.
    const auto near = projection.excerpt(projection::At{at});
    const std::size_t local = at - near.base();
    const bool in_gap = edge(projection, chunk) != Edge::DocumentEnd &&
                        at > span.start.value() + span.content_len.value() && local > 0 &&
                        near.text()[local - 1] == '\n' &&
                        (at == projection.size() || is_blank(line_at(near.text(), local)));
    const auto edge_place = edge_line(projection, at);
    if (!in_gap && !edge_place)
        return std::nullopt;
    const std::size_t place = edge_place.value_or(at);
    // The room is told by the line before the place, its own and the one after it, which the chunks around
    // it hold: a chunk holds whole lines.
    const auto lines = place == at ? near : projection.excerpt(projection::At{place});
    const std::string_view source = lines.text();
    const std::size_t base = lines.base();
    const std::size_t here = place - base;

    std::string prefix;
    if (place > 0 && source[here - 1] == '\n') {
        const std::size_t before = line_start(source, here - 1);
        if (!is_blank(line_at(source, before)) && ends_in_prose(projection, base + before))
            prefix = "\n";
    }
    std::size_t suffix = 0;
    if (place < projection.size() && !is_blank(line_at(source, here))) {
        suffix = in_paragraph_chunk(projection, base + line_start(source, here)) ? 2 : 1;
    } else if (const std::size_t feed = source.find('\n', here);
               feed != std::string_view::npos && base + feed + 1 < projection.size()) {
        suffix =
            !is_blank(line_at(source, feed + 1)) && in_paragraph_chunk(projection, base + feed + 1) ? 1 : 0;
    }
    if (place == at && prefix.empty() && suffix == 0)
        return std::nullopt;
    std::string text = prefix + std::string(suffix, '\n');
    const Edit room{std::move(text), Range::at(place), Range::at(place + prefix.size())};
    return room.with_line_ends_of(source, base);
}

std::optional<std::size_t> gap_after(const projection::Projection& projection, std::size_t chunk) {
    const auto chunks = projection.chunks();
    if (chunk + 1 >= chunks.size())
        return std::nullopt;
    const auto& span = chunks[chunk].span;
    const std::string_view source = projection.source();
    const std::size_t content_end = span.start.value() + span.content_len.value();
    const std::string_view tail = source.substr(content_end, span.end.value() - content_end);
    const std::size_t feed = tail.find('\n');
    const std::size_t g = feed == std::string_view::npos ? content_end : content_end + feed + 1;
    const bool blank_lined = feed != std::string_view::npos && g < span.end.value();
    const auto mine = edge(projection, chunk);
    const auto next = edge(projection, chunk + 1);
    const bool barrier = next == Edge::IncludeParagraph || next == Edge::DocumentEnd;
    if (mine == Edge::TitleBlock || mine == Edge::IncludeParagraph) {
        if (blank_lined)
            return g;
        return barrier ? std::optional(chunks[chunk + 1].start().value()) : std::nullopt;
    }
    if (blank_lined) {
        if (barrier || std::ranges::count(tail, '\n') >= 3)
            return g;
        return std::nullopt;
    }
    return barrier ? std::optional(chunks[chunk + 1].start().value()) : std::nullopt;
}

// Where text typed in the paragraph of a statement, proof or quotation with nothing in it yet goes: that
// paragraph stands at the start of the `\end` line, and the text would go before the `\end` on its line,
// which turns the environment into LaTeX shown as such. It gets a line of its own above the `\end`.
std::optional<Edit> empty_body_room(const projection::Projection& projection, std::size_t caret) {
    const auto owner = projection.owner(projection::At{caret});
    if (!owner)
        return std::nullopt;
    const projection::Leaf& leaf = projection.view(owner->chunk)->leaves[owner->leaf];
    if (!leaf.is<projection::leaf_role::Paragraph>() || !leaf.text.empty())
        return std::nullopt;
    const auto near = projection.excerpt(projection::At{caret});
    const std::size_t local = caret - near.base();
    if (line_start(near.text(), local) != local || !trim(line_at(near.text(), local)).starts_with("\\end{"))
        return std::nullopt;
    return Edit{"\n", Range::at(caret), Range::at(caret)}.with_line_ends_of(near.text(), near.base());
}

std::optional<Edit> room(const projection::Projection& projection, Range selection) {
    if (!selection.empty() || projection.chunks().empty())
        return std::nullopt;
    const std::size_t caret = selection.start;
    if (auto beside = display_room(projection, caret))
        return beside;
    const auto owner = projection.owner(projection::At{caret});
    if (!owner)
        return gap_room(projection, caret);
    if (auto body = empty_body_room(projection, caret))
        return body;
    const auto view = projection.view(owner->chunk);
    const std::size_t base = projection.chunks()[owner->chunk].start().value();
    const bool at_label = view->leaves[owner->leaf].is<projection::leaf_role::Label>() &&
                          std::ranges::any_of(view->constructs, [&](const projection::Occurrence& entry) {
                              return entry.construct && entry.construct->role == ConstructRole::Chip &&
                                     entry.construct->chip() == projection::Chip::Label &&
                                     base + entry.start.value() == caret;
                          });
    if (!at_label)
        return gap_room(projection, caret);
    auto left = floats::leave(projection, caret);
    if (!left)
        return gap_room(projection, caret);
    if (!left->text.empty())
        return left->with_line_ends_of(projection.source());
    if (auto there = gap_room(projection, left->selection.start))
        return there;
    return left;
}

}  // namespace quorbin::latex::rules::gap

namespace quorbin::latex::rules::floats {

using projection::ConstructRole;

std::optional<Edit> leave(const projection::Projection& projection, std::size_t at) {
    const auto shown = projection.to_leaf(projection::At{at}, true);
    const projection::Leaf* leaf = shown ? projection.leaf(shown->leaf) : nullptr;
    if (!leaf || !(leaf->is<projection::leaf_role::Caption>() || leaf->is<projection::leaf_role::Label>() ||
                   leaf->is<projection::leaf_role::Picture>()))
        return std::nullopt;
    const std::size_t chunk = projection.chunk_at(projection::At{at});
    const auto& span = projection.chunks()[chunk].span;
    const std::size_t base = span.start.value();
    const auto view = projection.view(chunk);
    const std::size_t local = at - std::min(at, base);
    const projection::Occurrence* floated = nullptr;
    for (const auto& entry : view->constructs)
        if (entry.construct &&
            (entry.construct->role == ConstructRole::Figure ||
             entry.construct->role == ConstructRole::TableFloat) &&
            entry.start.value() < local && local < entry.end.value() &&
            (!floated || entry.start < floated->start))
            floated = &entry;
    if (!floated)
        return std::nullopt;
    const std::string_view source = projection.source();
    const bool figure_caption =
        leaf->is<projection::leaf_role::Caption>() && floated->construct->role == ConstructRole::Figure;
    if (!figure_caption) {
        const std::size_t start = base + floated->start.value();
        const std::size_t snapped = projection.owner(projection::At{start})
                                        ? start
                                        : projection.stop(projection::At{start}, true).value();
        if (at == snapped) {
            std::size_t end = start;
            while (end > 0 && (source[end - 1] == ' ' || source[end - 1] == '\t'))
                --end;
            return Edit{"\n\n", {end, start}, Range::at(end)};
        }
    }
    if (leaf->is<projection::leaf_role::Caption>() && shown->offset < projection::Shown{leaf->text.size()})
        return std::nullopt;
    return past(projection, chunk, base + floated->start.value(), base + floated->end.value());
}

std::optional<Edit> past(const projection::Projection& projection, std::size_t chunk, std::size_t start,
                         std::size_t e) {
    const std::string_view source = projection.source();
    const auto& span = projection.chunks()[chunk].span;
    if (e == span.start.value() + span.content_len.value())
        if (const auto place = gap::gap_after(projection, chunk))
            return Edit::select(Range::at(*place));
    const auto next = editing::line_after(source, e);
    if (!next)
        return insert(e, e, "\n");
    const std::size_t y = next->start;
    const auto line_text = [&](std::size_t from) {
        const std::size_t stop = quorbin::line_end(source, from);
        return trim(source.substr(from, stop - from));
    };
    if (gap::follows_text(source, start) && y < source.size() && !line_text(y).empty())
        return Edit::select(Range::at(projection.stop(projection::At{y}, true).value()));
    std::size_t count = 2;
    if (y < source.size() && line_text(y).empty()) {
        const auto after = editing::line_after(source, y);
        count = !after || !line_text(after->start).empty() ? 1 : 0;
    }
    return Edit{std::string(count, '\n'), Range::at(y), Range::at(y)};
}

}  // namespace quorbin::latex::rules::floats

namespace quorbin::latex::rules::header {
namespace {

std::optional<keys::CaretContext> labels_only(const projection::Projection& projection, std::size_t at) {
    auto found = keys::context(projection, at);
    const auto* line = found ? std::get_if<projection::leaf_role::Header>(&found->role) : nullptr;
    if (!line || line->flag != 0)
        return std::nullopt;
    return found;
}

}  // namespace

bool in_mark(const projection::Projection& projection, std::size_t chunk, std::size_t at) {
    const std::size_t base = projection.chunks()[chunk].start().value();
    const std::size_t local = at >= base ? at - base : 0;
    for (const auto& entry : projection.view(chunk)->constructs)
        if (entry.construct && !holds_paragraphs(entry.construct->role) && entry.start.value() < local &&
            local < entry.end.value())
            return true;
    // A comment or a command name at `at` is on its line, which the chunks around it hold.
    const auto near = projection.excerpt(projection::At{at});
    const std::string_view source = near.text();
    at -= near.base();
    const std::size_t start = line_start(source, at);
    for (std::size_t p = start; p < at; ++p)
        if (source[p] == '%' && (p == start || source[p - 1] != '\\'))
            return true;
    std::size_t letters = at;
    while (letters > 0 && ascii::is_alpha(source[letters - 1]))
        --letters;
    return letters < at && letters > 0 && source[letters - 1] == '\\' && at < source.size() &&
           ascii::is_alpha(source[at]);
}

std::optional<Edit> room(const projection::Projection& projection, Range selection) {
    const auto start = labels_only(projection, selection.start);
    if (!start)
        return std::nullopt;
    const auto end = labels_only(projection, selection.end);
    const bool same_line = end && end->chunk == start->chunk && end->blank == start->blank;
    if (in_mark(projection, start->chunk, selection.start) ||
        (same_line && in_mark(projection, start->chunk, selection.end)) ||
        !balance::unpaired(projection, selection.start, selection.end).empty())
        return std::nullopt;
    if (same_line) {
        // The break reads the caret's line and the two after it: a chunk holds whole lines and a blank line
        // belongs to the chunk before it, so the chunks to two past the selection's hold them.
        const auto near =
            projection.excerpt(projection::At{selection.start}, projection::At{selection.end}, 2);
        const std::size_t base = near.base();
        return keys::replacing(
                   near.text(), selection.start - base, selection.end - base,
                   [](std::string_view text, std::size_t at) { return keys::into_body(text, at, false); })
            .from(base);
    }
    // The selection's first line ends in the chunk that holds its start, or in the one after when it starts
    // at the chunk's end.
    const auto near = projection.excerpt(projection::At{selection.start});
    const std::string_view source = near.text();
    const std::size_t feed = source.find('\n', selection.start - near.base());
    if (feed == std::string_view::npos)
        return std::nullopt;
    const std::string line_end = feed > 0 && source[feed - 1] == '\r' ? "\r\n" : "\n";
    return insert(selection.start, selection.end, line_end);
}

}  // namespace quorbin::latex::rules::header
