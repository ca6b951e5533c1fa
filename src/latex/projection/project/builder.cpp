/*
 * Turns one chunk of LaTeX into leaves, each holding the text to show and the segments that tie it
 * to its source. walk goes down the syntax tree, sibling gives the gaps between nodes to plain,
 * and the text ends up in push, which appends to the last leaf and moves the shared cursor on.
 * Callers name only where a piece ends, since it starts at the cursor, so the work has to run in
 * source order. Constructs and environment ranges are registered alongside, and segments refer to
 * constructs by index. finish comes last: it may replace the result with one source leaf, then
 * moves the state out into the view.
 */
#include "latex/projection/project/builder.h"

#include "latex/scanner/lexical.h"
#include "support/ascii.h"
#include "support/range.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/verify.h"
#include "syntax/cursor.h"

#include <algorithm>

namespace quorbin::latex::projection::project {

namespace {

// push joins neighbouring text segments when this holds, so a field of Style left out here would
// let text that differs in it run together under the first segment's style.
bool same_style(const Style& a, const Style& b) {
    return a.color == b.color && a.highlight == b.highlight && a.flags == b.flags;
}

}  // namespace

// input.declared is dereferenced without a check, so it has to point at something.
Builder::Builder(const ChunkInput& input, const Caret& caret, std::optional<Local> blank)
    : text(input.text),
      content_len(input.content_len),
      declared(*input.declared),
      caret(caret),
      blank(blank),
      bibliography(input.bibliography) {}

Leaf& Builder::open_leaf() {
    VERIFY(!leaves.empty() && "a leaf is open before anything is placed");
    return leaves.back();
}

// Takes the source from the cursor up to the given end into the last leaf. Without a shown string
// the source itself is copied; an empty string keeps the source range but shows nothing. An end at
// or before the cursor does nothing, so callers may ask for pieces that turn out empty.
void Builder::push(Local to, std::optional<std::string_view> shown, SegmentKind kind, Style style) {
    if (cursor >= to) {
        return;
    }
    VERIFY(to.value() <= text.size());
    auto& leaf = open_leaf();
    const Shown old_length{leaf.text.size()};
    if (shown) {
        leaf.text += *shown;
    } else {
        const auto piece = local_slice(text, {cursor, to});
        if (std::holds_alternative<leaf_role::Source>(leaf.role)) {
            leaf.text += piece;
        } else {
            // Outside a source leaf each line break byte becomes one space, so the shown text
            // stays as long as its source.
            for (const char c : piece) {
                leaf.text += c == '\n' || c == '\r' ? ' ' : c;
            }
        }
    }
    const Shown new_length{leaf.text.size()};
    const bool is_text = std::holds_alternative<TextSegment>(kind);
    // Only text joins the segment before it. Hidden pieces and atoms keep their own segment, since
    // each carries its own side or construct index.
    if (is_text && !leaf.segments.empty() && std::holds_alternative<TextSegment>(leaf.segments.back().kind) &&
        same_style(leaf.segments.back().style, style)) {
        leaf.segments.back().source.end = to;
        leaf.segments.back().shown.end = new_length;
    } else {
        leaf.segments.push_back({kind, {cursor, to}, {old_length, new_length}, style});
    }
    cursor = to;
    leaf.source.end = to;
}

// Moves past the leading ranges that end at or before the cursor and stops at the first that does
// not, so finished ranges may still stand behind it; hidden tests each one again. Erasing shifts
// the positions in ranges, hence the flag by which the caller permits it.
void Builder::compact_ranges(bool allowed) {
    while (range_cursor < ranges.size() && ranges[range_cursor].range.end <= cursor) {
        ++range_cursor;
    }
    if (allowed && ranges.size() - range_cursor > 16) {
        std::erase_if(ranges, [&](const EnvironmentRange& range) { return range.range.end <= cursor; });
        range_cursor = 0;
        ++compactions;
    }
}

// Covers the source up to the given end with segments that show nothing, cut where environment
// ranges start and end so that each piece names the construct and side it belongs to. With the
// cursor at 10, the end at 30, a Begin range 12 to 18 and an End range 20 to 25, the pieces are 10
// to 12 without a side, 12 to 20 Begin, 20 to 25 End and 25 to 30 without a side.
void Builder::hidden(Local to, Hide hide) {
    if (cursor >= to) {
        return;
    }
    // Inside an item that is kept for the next build, the ranges stay as they are up to the item's end, so
    // that the items after it find them as they were.
    compact_ranges(depth == 0 && !in_kept_item);
    std::vector<EnvironmentRange> overlapping;
    for (auto i = range_cursor; i < ranges.size(); ++i) {
        if (ranges[i].range.start < to && ranges[i].range.end > cursor) {
            overlapping.push_back(ranges[i]);
        }
    }
    const auto piece = [&](Local end, std::optional<Side> side) {
        push(std::min(end, to), "", HiddenSegment{hide, side}, Style{});
    };
    // The loop needs the ranges by start. Of two with the same start, the one added later gets the
    // piece, as the earlier one is cut to nothing.
    std::ranges::stable_sort(overlapping, {},
                             [](const EnvironmentRange& range) { return range.range.start; });
    for (std::size_t i = 0; i < overlapping.size(); ++i) {
        const auto& range = overlapping[i];
        piece(range.range.start, std::nullopt);
        auto end = i + 1 < overlapping.size() ? overlapping[i + 1].range.start : to;
        // A Begin range runs on to the next range or to the end of the hidden stretch, so blanks
        // after the begin still count as its side. Other ranges stop at their own end.
        if (range.side != Role::Begin) {
            end = std::min(end, range.range.end);
        }
        piece(end, Side{range.construct, range.side});
    }
    piece(to, std::nullopt);
}

// Hides a stretch as the End side of a known construct, without looking at the ranges.
void Builder::hide(Local to, std::uint32_t construct) {
    push(to, "", HiddenSegment{Hide::Folded, Side{construct, Role::End}}, Style{});
}

// Places ordinary text, working from one stop character to the next: line breaks, ties and, in
// typeset text, quotes and hyphens. The cursor can finish past the given end, because a ligature
// is taken whole.
void Builder::plain(Local to, Style style) {
    if (cursor >= to) {
        return;
    }
    // The skip is used up even when it does not apply: it counts only if the cursor still stands
    // where it was set, right after a control word. The blanks hidden here also extend the last
    // entry of skipped, which finish hands out as printed.
    const auto skip = std::exchange(pending_skip, std::nullopt);
    if (skip && *skip == cursor) {
        const auto n = latex::skipped_after_control_word(slice_from(text, cursor.value()));
        const auto end = std::min(cursor + Local{n}, to);
        if (!skipped.empty()) {
            skipped.back().end = end;
        }
        hidden(end, Hide::Prefix);
    }
    const bool typographic =
        prose && (style.flags & (Style::Monospace | Style::Source | Style::Comment)) == 0;
    const std::string_view stops = typographic ? "\n\r~'-`" : "\n\r~";
    // TeX sets one space for a run of blanks: in typeset text the blanks after a run's first are folded away.
    std::optional<Local> run;
    // Finds the first blank before the given end that has another blank right after it, also
    // before that end. A single blank is no run and stays ordinary text.
    const auto next_run = [&](Local end) -> std::optional<Local> {
        for (auto at = local_slice(text, {cursor, end}).find_first_of(" \t");
             at != std::string_view::npos && cursor.value() + at + 1 < end.value();
             at = local_slice(text, {cursor, end}).find_first_of(" \t", at + 1)) {
            if (ascii::is_blank(text[cursor.value() + at + 1]))
                return cursor + Local{at};
        }
        return std::nullopt;
    };
    while (cursor < to) {
        const auto found = local_slice(text, {cursor, to}).find_first_of(stops);
        const Local stop = found == std::string_view::npos ? to : cursor + Local{found};
        if (typographic && (!run || *run < cursor))
            run = next_run(stop);
        // For "a", three blanks and "b" from position 0, the run is at 1: "a" and one blank are
        // shown, 2 to 4 is hidden, and the loop goes on at "b".
        if (run && *run < stop) {
            Local folded = *run + Local{1};
            push(folded, std::nullopt, TextSegment{}, style);
            while (folded < stop && ascii::is_blank(text[folded.value()]))
                ++folded;
            hidden(folded, Hide::Folded);
            run.reset();
            continue;
        }
        run.reset();
        if (found == std::string_view::npos) {
            push(to, std::nullopt, TextSegment{}, style);
            return;
        }
        const auto p = stop;
        push(p, std::nullopt, TextSegment{}, style);
        const char c = text[p.value()];
        if (c == '\n') {
            const auto& segments = open_leaf().segments;
            // The last text segment may lie behind hidden ones. It is read into the flags below
            // before anything is placed, since push changes the segments this iterator points
            // into.
            const auto last_text =
                std::ranges::find_if(segments.rbegin(), segments.rend(), [](const Segment& s) {
                    return std::holds_alternative<TextSegment>(s.kind);
                });
            // The comment's text may stop right at the line feed or just before the carriage
            // return that was hidden ahead of it; both count as ending the comment.
            const bool ends_comment =
                last_text != segments.rend() && (last_text->style.flags & Style::Comment) &&
                (last_text->source.end == p ||
                 (p > Local{} && text[p.value() - 1] == '\r' && last_text->source.end + Local{1} == p));
            const bool before_comment = latex::is_comment_line(slice_from(text, p.value() + 1));
            // In typeset text, a blank shown just before the break is the one space that TeX sets for both;
            // source and verbatim text keep their lines.
            const Local line_end = p > Local{} && text[p.value() - 1] == '\r' ? p - Local{1} : p;
            // The text may end before blanks folded into its last one.
            const bool after_blank = typographic && last_text != segments.rend() && !ends_comment &&
                                     last_text->source.end <= line_end && last_text->source.end > Local{} &&
                                     ascii::is_blank(text[last_text->source.end.value() - 1]) &&
                                     is_blank(local_slice(text, {last_text->source.end, line_end}));
            if (after_blank && !before_comment) {
                hidden(p + Local{1}, Hide::Folded);
            } else {
                // A break next to a comment is shown as a real line feed, so the comment keeps a
                // line of its own. Elsewhere push copies the break, which a leaf other than source
                // shows as a space.
                push(p + Local{1},
                     ends_comment || before_comment ? std::optional<std::string_view>("\n") : std::nullopt,
                     TextSegment{}, style);
            }
            // The next line's indentation is hidden too, or its blanks would show after the space
            // that stands for the break.
            Local indent = p + Local{1};
            while (indent < to && ascii::is_blank(text[indent.value()])) {
                ++indent;
            }
            hidden(indent, Hide::Prefix);
        } else if (c == '\r') {
            if (p + Local{1} < to && text[p.value() + 1] == '\n') {
                // Only the carriage return is hidden; the next turn of the loop meets the line
                // feed and decides how the break is shown.
                hidden(p + Local{1}, Hide::Suffix);
            } else {
                push(p + Local{1}, std::nullopt, TextSegment{}, style);
            }
        } else if (c == '~') {
            glyph(construct::tilde(), p + Local{1}, style);
        } else {
            // The run may go on past `to`: the grammar gives each hyphen of `--` a node of its own.
            Local run = p;
            while (run.value() < text.size() && text[run.value()] == c) {
                ++run;
            }
            // Long runs are cut from the left, the count being taken anew each time. Five hyphens
            // give an em dash for three, then an en dash for the remaining two; three apostrophes
            // give a closing double quote, then a single one.
            const auto count = (run - p).value();
            if (c == '-' && count == 1) {
                push(p + Local{1}, std::nullopt, TextSegment{}, style);
                continue;
            }
            std::string_view ligature;
            std::uint32_t length = 2;
            if (c == '-') {
                ligature = count == 2 ? "\u2013" : "\u2014";
                length = count == 2 ? 2 : 3;
            } else if (c == '`') {
                ligature = count == 1 ? "\u2018" : "\u201C";
                length = count == 1 ? 1 : 2;
            } else {
                ligature = count == 1 ? "\u2019" : "\u201D";
                length = count == 1 ? 1 : 2;
            }
            // Registered before it is pushed, because the atom stores the index of the occurrence.
            const auto registered = construct(construct::ligature(), p, p + Local{length}, std::nullopt);
            push(p + Local{length}, ligature, AtomSegment{Role::Whole, registered.index}, style);
        }
    }
}

// Places text without folding blanks or forming ligatures; only the carriage return of a "\r\n"
// pair is hidden. In a source leaf, "a\r\nb" shows as "a", a line feed and "b", with the hidden
// byte in a segment of its own.
void Builder::source(Local to, Style style) {
    while (cursor < to) {
        const auto found = local_slice(text, {cursor, to}).find("\r\n");
        if (found == std::string_view::npos) {
            break;
        }
        const auto at = cursor + Local{found};
        push(at, std::nullopt, TextSegment{}, style);
        hidden(at + Local{1}, Hide::Suffix);
        push(std::min(at + Local{1}, to), std::nullopt, TextSegment{}, style);
    }
    push(to, std::nullopt, TextSegment{}, style);
}

// Starts a leaf at the cursor and hides the source up to the given end as its prefix. The leaf has
// to be added first, or the prefix would land in the one before. The result is an index, which
// stays good when leaves grows; a reference might not.
std::uint32_t Builder::open(Local to, LeafRole role) {
    leaves.push_back(Leaf{{}, {}, {cursor, cursor}, role});
    hidden(to, Hide::Prefix);
    return static_cast<std::uint32_t>(leaves.size() - 1);
}

Block Builder::paragraph(syntax::Node node, Local end) {
    return paragraph_leaf(end, [&] {
        // The flag is cleared as it is read, so that only one paragraph gets the marked walk.
        if (std::exchange(marks_walk, false)) {
            marked_walk(node, end, Style{});
        } else {
            walk(node, end, Style{});
        }
    });
}

Block Builder::paragraph(std::span<const syntax::Node> roots, Local end) {
    return paragraph_leaf(end, [&] {
        // As the walk over one tree that holds them all.
        const auto step = [&](syntax::Node child) {
            if (start_of(child) >= end) {
                return false;
            }
            sibling(child, end, Style{});
            return true;
        };
        // This loop stands in for walk, so it counts its own level; the walks below it check the
        // limit against that count.
        ++nesting;
        if (std::exchange(marks_walk, false) && next) {
            marked_pieces(roots, step);
        } else {
            bool more = true;
            // Once a child starts at or after the end, the roots after it are not visited either.
            for (const auto root : roots) {
                syntax::Cursor cursor(root);
                for (bool child = cursor.to_first_child(); more && child; child = cursor.to_next_sibling()) {
                    more = step(cursor.node());
                }
            }
        }
        --nesting;
        plain(end, Style{});
    });
}

Block Builder::paragraph_leaf(Local end, FunctionRef<void()> walk_it) {
    // TeX skips the blanks that start a paragraph: the indentation of its first line is hidden, so that
    // the caret never stops inside it.
    Local first = cursor;
    while (first < end && ascii::is_blank(text[first.value()])) {
        ++first;
    }
    // A first line of nothing but blanks hides none of them: "  a" hides two, while two blanks
    // before a line break stay in the text.
    if (first == end || text[first.value()] == '\n' || text[first.value()] == '\r') {
        first = cursor;
    }
    const auto leaf = open(first, leaf_role::Paragraph{});
    scoped([&] { walk_it(); });
    return Block{block::Paragraph{leaf}};
}

// Makes the rest of the chunk up to the given end one picture, shown as a single replacement
// character. The occurrence starts at 0, even if the cursor stands further on.
std::vector<Block> Builder::display(const Construct& construct, Local end) {
    const auto registered = this->construct(construct, Local{}, end, std::nullopt);
    const auto leaf = open(cursor, leaf_role::Picture{});
    push(end, unicode::object_replacement, AtomSegment{Role::Whole, registered.index}, Style{});
    return {Block{block::Picture{leaf}}};
}

// Records an occurrence and returns its index with whether the caret touches its area. If it does
// and the construct opens by chunk, the whole chunk will be shown as source by finish. The
// occurrence keeps a pointer to the construct, which finish passes on to the view, so the
// construct has to outlive both.
Builder::Registered Builder::construct(const Construct& construct, Local start, Local end,
                                       std::optional<Area::Parts> parts, std::optional<LocalRange> group) {
    const auto area = Area::of(construct, start, end, parts, text);
    const bool touched = area.touched_by(caret);
    if (touched && construct.opens() && construct.open == OpenMode::Chunk) {
        show_source = true;
    }
    constructs.push_back(Occurrence{start, end, &construct, area, group});
    return {static_cast<std::uint32_t>(constructs.size() - 1), touched};
}

void Builder::add_range(LocalRange range, std::uint32_t construct, Role side) {
    ranges.push_back({range, construct, side});
}

// Registers an environment as one occurrence, plus two ranges that let hidden tell the begin's
// markup from the end's. The ranges have to be in place before that markup is hidden, or its
// pieces carry no side.
std::uint32_t Builder::environment_with_header(const Construct& construct, syntax::Node begin,
                                               Local header_end, syntax::Node end, bool header,
                                               std::optional<Local> empty_body) {
    const auto start = start_of(begin);
    const auto finish = end_of(end);
    Area area;
    if (!header) {
        area = Area::of(construct, start, finish, Area::Parts{{start, header_end}, {start_of(end), finish}},
                        text);
    } else {
        // With a header, the area takes in the begin from the start of its line and the lines of
        // the end. The subtraction stops at 0 instead of wrapping round.
        const auto head = construct::lines(text, start, start);
        const auto tail = construct::lines(text, start_of(end), finish);
        area = Area::two({head.start, saturating_sub(header_end, Local{1})}, tail);
    }
    // Takes the position of the empty body out of the end's area, so that the two do not start at
    // the same place. The length test keeps the area from turning inside out.
    if (empty_body && area.kind == Area::Kind::Two && area.second.start == *empty_body &&
        area.second.start < area.second.end) {
        ++area.second.start;
    }
    if (area.touched_by(caret) && construct.opens() && construct.open == OpenMode::Chunk) {
        show_source = true;
    }
    constructs.push_back(Occurrence{start, finish, &construct, area, std::nullopt});
    const auto index = static_cast<std::uint32_t>(constructs.size() - 1);
    // A range starts at the line feed before its markup when only blanks stand between them.
    const auto back_over_blanks = [&](Local at) {
        // With "a", a line feed and two blanks before markup at 4, the result is 1; for "\r\n" it
        // is the carriage return. If other text or the start of the chunk comes first, the
        // position is returned unchanged.
        auto moved = at;
        while (moved > Local{} && ascii::is_blank(text[moved.value() - 1])) {
            --moved;
        }
        if (moved > Local{} && text[moved.value() - 1] == '\n') {
            --moved;
            if (moved > Local{} && text[moved.value() - 1] == '\r') {
                --moved;
            }
            return moved;
        }
        return at;
    };
    // The End range takes in the rest of its line with the line feed, or runs to the end of the
    // text when no line feed follows.
    const auto feed = text.find('\n', finish.value());
    const auto end_stop = Local{feed == std::string_view::npos ? text.size() : feed + 1};
    add_range({back_over_blanks(start), header_end}, index, Role::Begin);
    // The end of an empty body starts on its own line, after the paragraph there: the line feed before it
    // ends the begin's line, and a selection that reaches the paragraph takes none of the end.
    const auto end_from = back_over_blanks(start_of(end));
    add_range({empty_body ? std::max(end_from, *empty_body) : end_from, end_stop}, index, Role::End);
    return index;
}

std::uint32_t Builder::environment(const Construct& construct, syntax::Node begin, syntax::Node end) {
    return environment_with_header(construct, begin, end_of(begin), end, false);
}

// Places a node's children and the text between and after them, up to the given end. Past the
// nesting limit the rest goes in as plain text and too_deep makes finish fall back to source,
// which bounds the recursion on deeply nested input.
void Builder::walk(syntax::Node node, Local end, Style style) {
    if (nesting >= max_nesting) {
        too_deep = true;
        plain(std::max(cursor, end), style);
        return;
    }
    ++nesting;
    syntax::Cursor at(node);
    for (bool more = at.to_first_child(); more; more = at.to_next_sibling()) {
        const auto child = at.node();
        if (start_of(child) >= end) {
            break;
        }
        sibling(child, end, style);
    }
    --nesting;
    plain(end, style);
}

void Builder::children(syntax::Node node, Local end, Style style) {
    scoped([&] { walk(node, end, style); });
}

// Places one child, after formulas_from_text has had the first chance to take it. The gap before
// the child goes to plain first, as node has to start with the cursor at the child.
void Builder::sibling(syntax::Node child, Local end, Style style) {
    if (formulas_from_text(child, end, style)) {
        return;
    }
    const auto child_start = start_of(child);
    const auto child_end = end_of(child);
    // A ligature can end inside a later node. Such a node is no longer whole, so its children are
    // visited for what is left of it. Text nodes always go this way, and without a scope of their
    // own.
    if (cursor < child_end && (child_start < cursor || child.kind() == "text")) {
        const auto limit = std::min(child_end, end);
        if (child.kind() == "text") {
            walk(child, limit, style);
        } else {
            children(child, limit, style);
        }
        return;
    }
    // The cursor is already past the whole child here, so nothing of it is left to place.
    if (child_start < cursor) {
        return;
    }
    plain(child_start, style);
    node(child, style);
    // Done after the command itself is placed, so that the change holds for what follows it. In
    // "\begingroup\tt x\endgroup", prose is saved as it was, goes false for the x and comes back
    // at the end.
    if (child.kind() == "generic_command") {
        const auto name = command_name(child, text);
        if (name == "tt" || name == "ttfamily") {
            prose = false;
        } else if (name == "begingroup") {
            prose_stack.push_back(prose);
        } else if (name == "endgroup") {
            // Entries below scope_base belong to an outer scope. An \endgroup without a partner in
            // this one leaves them alone and goes back to scope_prose.
            if (prose_stack.size() > scope_base) {
                prose = prose_stack.back();
                prose_stack.pop_back();
            } else {
                prose = scope_prose;
            }
        }
    }
}

// Settles whether the built leaves stand or the chunk is shown as source, covers the rest of the
// text and moves everything into the view. The builder's lists are moved from afterwards.
ChunkView Builder::finish(std::vector<Block> blocks, std::optional<table::Unsupported> reason, bool built,
                          bool raw, const ChunkInput& input) {
    // The sole construct is decided before the fall-back, so that a view shown as source keeps it.
    const Construct* sole = nullptr;
    if (built && !constructs.empty()) {
        // The first construct registered is the sole one when only blanks stand before it and
        // between its end and the end of the content.
        const auto& first = constructs.front();
        if (is_blank(slice_to(text, first.start.value())) &&
            (first.end >= content_len || is_blank(local_slice(text, {first.end, content_len})))) {
            sole = first.construct;
        }
    }
    // Two neighbouring leaves that both accept the caret at the same source position would leave
    // its place ambiguous, so such a chunk is shown as source.
    bool shared_stop = false;
    for (std::size_t i = 1; i < leaves.size() && !shared_stop; ++i) {
        const auto at = leaves[i].source.start;
        shared_stop = leaves[i].is_stop(at) && leaves[i - 1].is_stop(at);
    }
    fell_back = !built || raw || show_source || shared_stop || too_deep;
    if (fell_back) {
        // Placing starts again from 0, so all that depends on the old leaves goes. Ranges left
        // here would give their sides to the pieces hidden below. The constructs stay, because
        // touched still needs them to tell where the caret is.
        leaves.clear();
        tables.clear();
        blocks.clear();
        cursor = Local{};
        skipped.clear();
        ranges.clear();
        range_cursor = 0;
        pending_skip.reset();
        const auto leaf = open(Local{}, leaf_role::Source{});
        push(content_len, std::nullopt, TextSegment{}, Style{std::nullopt, std::nullopt, Style::Source});
        if (reason && built == false) {
            blocks.push_back(Block{block::Unsupported{*reason, leaf}});
        } else {
            blocks.push_back(Block{block::Source{leaf}});
        }
    }
    // A blank line past the content gets a paragraph of its own for the caret. What lies before it
    // is hidden in the previous leaf, and the paragraph runs to the line's end without its "\n" or
    // "\r\n"; on an empty line it has no text at all.
    if (blank && *blank >= content_len) {
        const auto s = *blank;
        auto feed = text.find('\n', s.value());
        Local e{feed == std::string_view::npos ? text.size() : feed};
        if (feed != std::string_view::npos && e > s && text[e.value() - 1] == '\r') {
            --e;
        }
        hidden(s, Hide::Suffix);
        const auto leaf = open(s, leaf_role::Paragraph{});
        blocks.push_back(Block{block::Paragraph{leaf}});
        push(e, std::nullopt, TextSegment{}, Style{});
    }
    // Hides whatever is left, so that the segments reach the last byte of the text. A leaf has to
    // be open by now if anything remains.
    hidden(static_cast<Local>(text.size()), Hide::Suffix);
    // Has to run before the constructs are moved into the view.
    auto state = touched(constructs, input, caret, raw);
    ChunkView view;
    view.blocks = std::move(blocks);
    view.leaves = std::move(leaves);
    view.constructs = std::move(constructs);
    view.tables = std::move(tables);
    view.touched = std::move(state.starts);
    view.blank_caret = state.blank_caret;
    view.raw = state.raw;
    view.printed = std::move(skipped);
    view.sole = sole;
    return view;
}

// Drops what has been registered but leaves the cursor, the leaves and skipped as they are.
// Construct indexes handed out earlier no longer hold after this, including those in segments
// already placed.
void Builder::forget_structure() {
    constructs.clear();
    tables.clear();
    ranges.clear();
    range_cursor = 0;
    show_source = false;
}

}  // namespace quorbin::latex::projection::project
