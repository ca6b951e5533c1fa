#include "latex/projection/project/builder.h"
#include "support/saturating.h"
#include "support/verify.h"
#include "syntax/cursor.h"

#include <algorithm>
#include <limits>

// A key in a long paragraph changes what its walk places from the edit on, and what the caret opens: the
// walk of such a paragraph marks where it stood before some of its nodes, and the next build goes on from the
// last mark before the first byte that the edit changed and the first place of the caret, now or then, once
// the nodes that the walk had looked at up to there are those of the new tree.

namespace quorbin::latex::projection::project {

namespace {

/// Marks stand this many bytes apart at least, so that a paragraph of seventy lines holds a few dozen.
constexpr std::size_t mark_spacing = 160;

/// A mark stands before the first node that starts on a line after the spacing, so that an edit which moves
/// the bytes after it by a few leaves the marks after it at the same nodes, and the walk after the edit
/// meets the last walk's marks again. Where no line ends for this long, it stands at any node.
constexpr std::size_t line_free_spacing = 4 * mark_spacing;

/// Past the line feed that ends the line after the one that holds `at`: as far as the walk reads past where
/// it stands, to tell whether a comment line follows, how far blanks and a run of dashes go, or where a line
/// with an environment's end ends.
Local read_end_from(std::string_view text, Local at) {
    std::size_t end = at.value();
    for (int line = 0; line < 2 && end < text.size(); ++line) {
        const auto feed = text.find('\n', end);
        end = feed == std::string_view::npos ? text.size() : feed + 1;
    }
    return Local{std::min(end, text.size())};
}

WalkedNode walked(syntax::Node node) {
    return {node.kind_id(), start_of(node), end_of(node)};
}

/// Whether no end of `caret` lies at or before `end`.
bool clear_before(const Caret& caret, Local end) {
    const auto after = [&](std::optional<Local> at) { return !at || *at > end; };
    return after(caret.from) && after(caret.to);
}

}  // namespace

Local Builder::text_formulas_alike() const {
    static const std::vector<Range> none;
    const auto* found = misread_formulas();
    const auto& now = found ? *found : none;
    const auto& then = last->text_formulas;
    const auto [differs_now, differs_then] = std::ranges::mismatch(now, then);
    std::size_t alike = std::numeric_limits<std::size_t>::max();
    if (differs_now != now.end()) {
        alike = differs_now->start;
    }
    if (differs_then != then.end()) {
        alike = std::min(alike, differs_then->start);
    }
    return Local{alike};
}

WalkMark Builder::mark_at(std::size_t child, Local reach) const {
    WalkMark mark;
    mark.child = child;
    mark.read_end = read_end_from(text, reach);
    mark.reach = reach;
    mark.state = carried(0);
    mark.edge = edge(mark.state);
    mark.ranges = ranges;
    mark.range_cursor = range_cursor;
    mark.depth = depth;
    return mark;
}

const WalkMark* Builder::resumable(std::span<const syntax::Node> nodes) const {
    return resumable_with([&](std::size_t wanted) {
        std::size_t alike = 0;
        while (alike < wanted && alike < nodes.size() && alike < last->nodes.size() &&
               walked(nodes[alike]) == last->nodes[alike]) {
            ++alike;
        }
        return alike;
    });
}

const WalkMark* Builder::resumable_with(FunctionRef<std::size_t(std::size_t)> alike_of) const {
    if (!last || last->marks.empty()) {
        return nullptr;
    }
    // The text read up to a mark is as it was, and the caret, now and then, opened nothing before it. The
    // formulas placed by the text are found over all of it, so those that begin before the mark must be the
    // ones the last walk placed: an edit after it can pair a dollar before it with another.
    const Local limit = std::min({unchanged, content_len, last->content_len, text_formulas_alike()});
    auto usable = std::ranges::partition_point(last->marks, [&](const WalkMark& mark) {
        return mark.read_end <= limit && clear_before(caret, mark.read_end) &&
               clear_before(last->caret, mark.read_end);
    });
    if (usable == last->marks.begin()) {
        return nullptr;
    }
    // The nodes that the walk had looked at are those of this tree: how many of them lead alike.
    const std::size_t alike = alike_of(std::prev(usable)->nodes_read);
    while (usable != last->marks.begin() && std::prev(usable)->nodes_read > alike) {
        --usable;
    }
    return usable == last->marks.begin() ? nullptr : &*std::prev(usable);
}

// A tree read from the last one holds the nodes of that tree that end before the bytes whose structure the
// edit changed as they were, with the same kinds at the same places, and those that start after them moved
// with the text: a tree that the reading did not read again but edited, as when a letter is typed in a word,
// changed only the extent of the nodes that hold the edit, or reach it. When the last build walked the first
// reading's tree too, the paragraph's nodes that it looked at before the edit are then this tree's without
// comparing them one by one, and those before the mark that the walk goes on at need not be listed: in a
// paragraph of seventy lines, that is most of its nodes at each key. The paragraph is known for the same one
// by its kind and its start, and the first node listed for the one that the mark stands before by its index
// and its place.
const WalkMark* Builder::kept_nodes(syntax::Node node, syntax::Cursor& cursor) const {
    if (!last || last->marks.empty() || !trees || !trees->kept_before || !last->first_reading ||
        !last->paragraph) {
        return nullptr;
    }
    const WalkedNode paragraph = walked(node);
    const std::size_t count = node.child_count();
    if (paragraph.kind != last->paragraph->kind || paragraph.start != last->paragraph->start) {
        return nullptr;
    }
    const Local kept{*trees->kept_before};
    const WalkMark* from = resumable_with([&](std::size_t wanted) {
        std::size_t alike = 0;
        while (alike < wanted && alike < count && alike < last->nodes.size() &&
               last->nodes[alike].end < kept) {
            ++alike;
        }
        return alike;
    });
    if (!from || from->nodes_read <= from->child) {
        return nullptr;
    }
    const WalkedNode& first = last->nodes[from->child];
    if (cursor.to_index_of_first_child_ending_after(first.start.value()) != from->child ||
        walked(cursor.node()) != first) {
        return nullptr;
    }
    return from;
}

void Builder::resume(const WalkMark& mark) {
    const auto& state = mark.state;
    const auto& edge = mark.edge;
    leaves = std::move(last->leaves);
    placed.reset();
    if (state.leaves > 0 && state.leaves <= leaves.size()) {
        // What followed the mark, for a walk that meets the last build's again after the edit.
        auto& open = leaves[state.leaves - 1];
        const auto from = std::min(edge.segments > 0 ? edge.segments - 1 : 0, open.segments.size());
        auto& kept = placed.emplace();
        kept.leaf = state.leaves - 1;
        kept.segments_from = from;
        kept.segments.assign(
            std::make_move_iterator(open.segments.begin() + static_cast<std::ptrdiff_t>(from)),
            std::make_move_iterator(open.segments.end()));
        kept.shown_from = std::min(edge.shown, open.text.size());
        kept.shown = open.text.substr(kept.shown_from);
        if (state.constructs <= last->constructs.size()) {
            kept.constructs_from = state.constructs;
            kept.constructs.assign(last->constructs.begin() + static_cast<std::ptrdiff_t>(state.constructs),
                                   last->constructs.end());
        } else {
            placed.reset();
        }
    }
    leaves.resize(state.leaves);
    if (!leaves.empty()) {
        auto& leaf = leaves.back();
        leaf.segments.resize(edge.segments);
        if (edge.last_segment) {
            leaf.segments.back() = *edge.last_segment;
        }
        leaf.text.resize(edge.shown);
        leaf.source.end = edge.end;
    }
    constructs = std::move(last->constructs);
    constructs.resize(state.constructs);
    tables = std::move(last->tables);
    tables.resize(state.tables);
    skipped = std::move(last->skipped);
    if (placed) {
        placed->skipped_from = std::min(state.skipped > 0 ? state.skipped - 1 : 0, skipped.size());
        placed->skipped.assign(skipped.begin() + static_cast<std::ptrdiff_t>(placed->skipped_from),
                               skipped.end());
    }
    skipped.resize(state.skipped);
    if (edge.last_skipped) {
        skipped.back() = *edge.last_skipped;
    }
    ranges = mark.ranges;
    range_cursor = mark.range_cursor;
    compactions = edge.compactions;
    depth = mark.depth;
    go_on_from(state);
}

void Builder::marked_walk(syntax::Node node, Local end, Style style) {
    if (!next || nesting >= max_nesting) {
        walk(node, end, style);
        return;
    }
    ++nesting;
    const auto step = [&](syntax::Node child) {
        if (start_of(child) >= end) {
            return false;
        }
        sibling(child, end, style);
        return true;
    };
    syntax::Cursor cursor(node);
    const auto* kept = kept_nodes(node, cursor);
    const auto count = node.child_count();
    next->paragraph = walked(node);
    next->paragraph_nodes = count;
    next->listed_nodes = count;
    if (kept) {
        // The nodes are listed as the walk comes to them, and past those that it takes from the last build.
        nodes_moved = true;
        nodes_shift = static_cast<std::ptrdiff_t>(count) - static_cast<std::ptrdiff_t>(last->paragraph_nodes);
        nodes_listed = 0;
        std::size_t at = kept->child;
        const auto node_at = [&](std::size_t child) -> syntax::Node {
            if (child > at + 1) {
                // Where the last build's node stood, moved with the text.
                const auto start = moved(last->nodes[old_index(child)].start, grown);
                cursor.to_parent();
                if (cursor.to_index_of_first_child_ending_after(start.value()) != child ||
                    start_of(cursor.node()) != start) {
                    cursor.to_parent();
                    cursor.to_first_child();
                    for (std::size_t i = 0; i < child; ++i) {
                        cursor.to_next_sibling();
                    }
                }
            } else if (child == at + 1) {
                cursor.to_next_sibling();
            }
            at = child;
            ++nodes_listed;
            return cursor.node();
        };
        marked_from(kept, kept->child, count, node_at, step);
    } else {
        const auto nodes = node.children();
        nodes_listed = nodes.size();
        marked(nodes, step);
    }
    --nesting;
    plain(end, style);
}

namespace {

/// The constructs from `from` on stand `by` places later: an edit before them placed more or fewer.
struct ConstructsMoved {
    std::size_t from = 0;
    std::ptrdiff_t by = 0;

    void operator()(std::uint32_t& index) const {
        if (index >= from) {
            index = static_cast<std::uint32_t>(static_cast<std::ptrdiff_t>(index) + by);
        }
    }
};

/// The construct that `segment` stands for or hides a side of, if any.
std::uint32_t* construct_of(Segment& segment) {
    if (auto* atom = std::get_if<AtomSegment>(&segment.kind)) {
        return &atom->construct;
    }
    if (auto* hidden = std::get_if<HiddenSegment>(&segment.kind); hidden && hidden->side) {
        return &hidden->side->construct;
    }
    return nullptr;
}

Segment moved_segment(Segment segment, std::ptrdiff_t by, std::ptrdiff_t shown_by,
                      ConstructsMoved constructs = {}) {
    segment.source = moved(segment.source, by);
    const auto shift = [&](Shown at) {
        return Shown{static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at.value()) + shown_by)};
    };
    segment.shown = {shift(segment.shown.start), shift(segment.shown.end)};
    if (auto* construct = construct_of(segment)) {
        constructs(*construct);
    }
    return segment;
}

/// How far what a walk placed after an edit stands from where the last walk placed it: `by` bytes later in
/// the text, `shown_by` later in its leaf's shown text, `segments_by` segments later in its leaf,
/// `nodes_by` nodes later among the paragraph's, and with the constructs that `constructs` moves.
struct MarkShift {
    std::ptrdiff_t by = 0;
    std::ptrdiff_t shown_by = 0;
    std::ptrdiff_t segments_by = 0;
    std::ptrdiff_t nodes_by = 0;
    ConstructsMoved constructs;
    std::ptrdiff_t skipped_by = 0;
};

std::size_t shifted(std::size_t count, std::ptrdiff_t by) {
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(count) + by);
}

/// The mark as it would stand after `shift`.
WalkMark moved_mark(WalkMark mark, const MarkShift& shift) {
    const auto by = shift.by;
    const auto shown_by = shift.shown_by;
    const auto& constructs = shift.constructs;
    mark.child = shifted(mark.child, shift.nodes_by);
    if (mark.state.constructs >= constructs.from) {
        mark.state.constructs =
            static_cast<std::size_t>(static_cast<std::ptrdiff_t>(mark.state.constructs) + constructs.by);
    }
    mark.state.skipped = shifted(mark.state.skipped, shift.skipped_by);
    mark.read_end = moved(mark.read_end, by);
    mark.reach = moved(mark.reach, by);
    mark.state.cursor = moved(mark.state.cursor, by);
    if (mark.state.pending_skip) {
        mark.state.pending_skip = moved(*mark.state.pending_skip, by);
    }
    mark.edge.shown = shifted(mark.edge.shown, shown_by);
    mark.edge.segments = shifted(mark.edge.segments, shift.segments_by);
    mark.edge.end = moved(mark.edge.end, by);
    if (mark.edge.last_segment) {
        mark.edge.last_segment = moved_segment(*mark.edge.last_segment, by, shown_by, constructs);
    }
    if (mark.edge.last_skipped) {
        mark.edge.last_skipped = moved(*mark.edge.last_skipped, by);
    }
    for (auto& range : mark.ranges) {
        range.range = moved(range.range, by);
        constructs(range.construct);
    }
    return mark;
}

}  // namespace

// After the edit, the walk over a tree that was edited rather than read again meets the nodes of the last
// one, moved with the text: once it stands before one of them as the last build stood there, with the same
// things placed and open and the caret, now and then, away from what follows, it would place again what that
// build placed, moved. It takes that up to the last build's last mark, and walks on from there. A chunk that
// Enter parted from a paragraph, or one that Backspace joined another to, meets the build of that other
// chunk so, where it read the same bytes at the same place from the end.
std::optional<std::size_t> Builder::rejoin(std::size_t child, std::size_t end) {
    if (nodes_moved && placed && last && trees) {
        const RejoinBasis basis{.build = last.get(),
                                .grown = grown,
                                .unchanged_end = unchanged_end,
                                .nodes_shift = nodes_shift,
                                .vouched_from = trees->kept_after,
                                .placed = &*placed};
        if (const auto to = rejoin_with(basis, child, end)) {
            return to;
        }
    }
    if (tail_basis) {
        return rejoin_with(*tail_basis, child, end);
    }
    return std::nullopt;
}

namespace {

/// The `$` formulas read by the text that end after `from`, where they stand `by` bytes later.
std::vector<Range> formulas_after(std::span<const Range> formulas, std::size_t from, std::ptrdiff_t by) {
    std::vector<Range> after;
    for (const auto formula : formulas) {
        if (formula.end > from) {
            after.push_back({offset_by(formula.start, by), offset_by(formula.end, by)});
        }
    }
    return after;
}

}  // namespace

std::optional<std::size_t> Builder::rejoin_with(const RejoinBasis& basis, std::size_t child,
                                                std::size_t end) {
    const LastBuild& then_build = *basis.build;
    if (then_build.marks.empty() || next->marks.empty()) {
        return std::nullopt;
    }
    const WalkMark& here = next->marks.back();
    const auto shift_by = basis.grown;
    // The same node of the last build's tree, as many nodes before as the edit added.
    if (static_cast<std::ptrdiff_t>(child) < basis.nodes_shift) {
        return std::nullopt;
    }
    const auto then_child = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(child) - basis.nodes_shift);
    const auto found = std::ranges::lower_bound(then_build.marks, then_child, {}, &WalkMark::child);
    if (found == then_build.marks.end() || found->child != then_child) {
        return std::nullopt;
    }
    const WalkMark& then = *found;
    const WalkMark& final_mark = then_build.marks.back();
    if (&then == &final_mark || static_cast<std::ptrdiff_t>(final_mark.child) + basis.nodes_shift >=
                                    static_cast<std::ptrdiff_t>(end)) {
        return std::nullopt;
    }
    // Every byte that the walk from there reads, from two lines before it, is past the edit, and so is every
    // node from there on, moved with the text.
    const auto window = line_begin(then_build.text, then.state.cursor).value();
    const auto read_from = window >= 2 ? window - 2 : 0;
    if (read_from < then_build.text.size() - basis.unchanged_end ||
        moved(Local{read_from}, shift_by).value() < basis.vouched_from) {
        return std::nullopt;
    }
    // Another chunk's dollars pair apart from this one's: those that the walk from there reads by the text
    // must be those that it read.
    if (basis.other_chunk) {
        static const std::vector<Range> none;
        const auto* now = misread_formulas();
        if (formulas_after(now ? *now : none, moved(Local{read_from}, shift_by).value(), 0) !=
            formulas_after(then_build.text_formulas, read_from, shift_by)) {
            return std::nullopt;
        }
    }
    // One leaf stays open up to the last mark, and it is the one open where the walk went on from.
    const auto& t = then.state;
    const auto& f = final_mark.state;
    if (t.leaves == 0 || f.leaves != t.leaves || f.tables != t.tables) {
        return std::nullopt;
    }
    PlacedView from_placed;
    if (basis.placed) {
        const auto& kept = *basis.placed;
        if (t.leaves != kept.leaf + 1) {
            return std::nullopt;
        }
        from_placed = {kept.segments,   kept.segments_from,   kept.shown,   kept.shown_from,
                       kept.constructs, kept.constructs_from, kept.skipped, kept.skipped_from};
    } else {
        if (t.leaves > then_build.leaves.size()) {
            return std::nullopt;
        }
        const auto& open_then = then_build.leaves[t.leaves - 1];
        from_placed = {open_then.segments,    0, open_then.text,     0,
                       then_build.constructs, 0, then_build.skipped, 0};
    }
    const auto& p = from_placed;
    if (t.constructs < p.constructs_from || (t.skipped > 0 ? t.skipped - 1 : 0) < p.skipped_from ||
        then.edge.shown < p.shown_from ||
        (then.edge.segments > 0 ? then.edge.segments - 1 : 0) < p.segments_from ||
        f.constructs - p.constructs_from > p.constructs.size() ||
        final_mark.edge.segments - p.segments_from > p.segments.size() ||
        final_mark.edge.shown - p.shown_from > p.shown.size() ||
        f.skipped - p.skipped_from > p.skipped.size()) {
        return std::nullopt;
    }
    const auto difference = [](std::size_t now, std::size_t then) {
        return static_cast<std::ptrdiff_t>(now) - static_cast<std::ptrdiff_t>(then);
    };
    const auto shown_by = difference(here.edge.shown, then.edge.shown);
    // A formula or a reference typed before places one construct more, and what the last build placed from
    // the mark on then refers to its own constructs one place later: the walk from there is the same. It is
    // the same too where the edit placed more or fewer segments in the open leaf, or skipped blanks: nothing
    // names them by index.
    const ConstructsMoved renumbered{t.constructs, difference(here.state.constructs, t.constructs)};
    const MarkShift shift{shift_by,
                          shown_by,
                          here.edge.segments > 0 && then.edge.segments > 0
                              ? difference(here.edge.segments, then.edge.segments)
                              : 0,
                          basis.nodes_shift,
                          renumbered,
                          difference(here.state.skipped, t.skipped)};
    const auto expected = moved_mark(then, shift);
    if (expected.state != here.state || expected.edge != here.edge || expected.ranges != here.ranges ||
        expected.range_cursor != here.range_cursor || expected.depth != here.depth) {
        return std::nullopt;
    }
    // The caret opens what it touches, now and at the last build: it stays away from what is taken.
    const auto clear_of = [](const Caret& at, LocalRange span) {
        const auto outside = [&](std::optional<Local> offset) {
            return !offset || !span.touches(LocalRange::at(*offset));
        };
        return outside(at.from) && outside(at.to);
    };
    const LocalRange lines{line_begin(then_build.text, t.cursor), final_mark.read_end};
    if (!clear_of(then_build.caret, lines) ||
        !clear_of(caret, {line_begin(text, here.state.cursor), moved(final_mark.read_end, shift_by)})) {
        return std::nullopt;
    }

    if (!listed_nodes.empty()) {
        // Nodes listed apart from the tree: those taken, and the one walked on from, are the last build's.
        if (final_mark.child >= then_build.nodes.size() ||
            final_mark.child + child - then_child >= listed_nodes.size()) {
            return std::nullopt;
        }
        for (auto i = then_child; i <= final_mark.child; ++i) {
            const auto& node = then_build.nodes[i];
            if (walked(listed_nodes[i + child - then_child]) !=
                WalkedNode{node.kind, moved(node.start, shift_by), moved(node.end, shift_by)}) {
                return std::nullopt;
            }
        }
    }

    const auto from = then.edge.segments > 0 ? then.edge.segments - 1 : 0;
    if (renumbered.by != 0) {
        // A construct placed before the mark may itself lie after the edit, and so stand elsewhere now.
        for (auto i = from; i < final_mark.edge.segments; ++i) {
            auto segment = p.segments[i - p.segments_from];
            if (const auto* construct = construct_of(segment); construct && *construct < t.constructs) {
                return std::nullopt;
            }
        }
    }

    auto& leaf = leaves[t.leaves - 1];
    leaf.segments.resize(shifted(from, shift.segments_by));
    for (auto i = from; i < final_mark.edge.segments; ++i) {
        leaf.segments.push_back(
            moved_segment(p.segments[i - p.segments_from], shift_by, shown_by, renumbered));
    }
    if (final_mark.edge.last_segment && !leaf.segments.empty()) {
        leaf.segments.back() = moved_segment(*final_mark.edge.last_segment, shift_by, shown_by, renumbered);
    }
    leaf.text.append(p.shown.substr(then.edge.shown - p.shown_from, final_mark.edge.shown - then.edge.shown));
    leaf.source.end = moved(final_mark.edge.end, shift_by);
    for (auto i = t.constructs; i < f.constructs; ++i) {
        auto& construct = constructs.emplace_back(p.constructs[i - p.constructs_from]);
        move_occurrence(construct, shift_by);
    }
    const auto skipped_from = t.skipped > 0 ? t.skipped - 1 : 0;
    skipped.resize(shifted(skipped_from, shift.skipped_by));
    for (auto i = skipped_from; i < f.skipped; ++i) {
        skipped.push_back(moved(p.skipped[i - p.skipped_from], shift_by));
    }
    if (final_mark.edge.last_skipped && !skipped.empty()) {
        skipped.back() = moved(*final_mark.edge.last_skipped, shift_by);
    }
    const auto moved_final = moved_mark(final_mark, shift);
    ranges = moved_final.ranges;
    range_cursor = moved_final.range_cursor;
    compactions = moved_final.edge.compactions;
    depth = moved_final.depth;
    go_on_from(moved_final.state);

    // The nodes and marks in between hold for the next build as they did for the last, moved.
    for (auto i = then_child + 1; i < final_mark.child; ++i) {
        const auto& node = then_build.nodes[i];
        next->nodes.push_back({node.kind, moved(node.start, shift_by), moved(node.end, shift_by)});
    }
    for (auto mark = std::next(found); mark != then_build.marks.end(); ++mark) {
        next->marks.push_back(moved_mark(*mark, shift));
    }
    rejoined += final_mark.child - then_child;
    return moved_final.child;
}

void Builder::vouch_for_tail(std::span<const Range> ranges, std::size_t count) {
    tail_basis.reset();
    if (!tail || tail->pieces.empty() || ranges.empty() || tail->marks.empty()) {
        return;
    }
    const auto grown_by =
        static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(tail->text.size());
    const std::size_t shared_from = tail->text.size() - tail_unchanged_end;
    auto now = ranges.rbegin();
    auto then = tail->pieces.rbegin();
    std::optional<std::size_t> vouched;
    for (; now != ranges.rend() && then != tail->pieces.rend(); ++now, ++then) {
        if (then->start < shared_from || offset_by(then->start, grown_by) != now->start ||
            offset_by(then->end, grown_by) != now->end) {
            break;
        }
        vouched = now->start;
    }
    if (!vouched) {
        return;
    }
    tail_basis = RejoinBasis{.build = tail.get(),
                             .grown = grown_by,
                             .unchanged_end = tail_unchanged_end,
                             .nodes_shift = static_cast<std::ptrdiff_t>(count) -
                                            static_cast<std::ptrdiff_t>(tail->listed_nodes),
                             .vouched_from = *vouched,
                             .placed = nullptr,
                             .other_chunk = true};
}

void Builder::marked(std::span<const syntax::Node> nodes, FunctionRef<bool(syntax::Node)> step) {
    const auto* from = resumable(nodes);
    // Listed whole, as the prose after a paragraph's last display or after a heading is, the nodes past the
    // edit meet the last build's too, where both trees are the first reading's: the walk may rejoin there,
    // once the nodes that it would take are seen to be the last build's, moved.
    const bool listed = from && trees && trees->kept_before && trees->first_reading && last->first_reading;
    if (listed) {
        nodes_moved = true;
        nodes_shift =
            static_cast<std::ptrdiff_t>(nodes.size()) - static_cast<std::ptrdiff_t>(last->listed_nodes);
        listed_nodes = nodes;
    }
    next->listed_nodes = nodes.size();
    marked_from(from, 0, nodes.size(), [&](std::size_t child) { return nodes[child]; }, step);
    if (listed) {
        nodes_moved = false;
        nodes_shift = 0;
        listed_nodes = {};
    }
}

void Builder::marked_pieces(std::span<const syntax::Node> roots, FunctionRef<bool(syntax::Node)> step) {
    // Where each root's children start among all of them.
    std::vector<std::size_t> firsts;
    firsts.reserve(roots.size());
    std::size_t count = 0;
    for (const auto root : roots) {
        firsts.push_back(count);
        count += root.child_count();
    }
    if (trees && trees->read_in_pieces && trees->pieces.size() == roots.size()) {
        next->pieces.reserve(roots.size());
        for (const auto& piece : trees->pieces) {
            next->pieces.push_back(piece.range);
        }
        vouch_for_tail(next->pieces, count);
    }
    std::optional<syntax::Cursor> cursor;
    std::size_t at = 0;
    const auto node_at = [&](std::size_t child) -> syntax::Node {
        if (!cursor || child != at + 1 || !cursor->to_next_sibling()) {
            // In the piece that holds it: a piece's children are few enough to count through.
            const auto piece =
                static_cast<std::size_t>(std::ranges::upper_bound(firsts, child) - firsts.begin()) - 1;
            cursor.emplace(roots[piece]);
            cursor->to_first_child();
            for (auto i = firsts[piece]; i < child; ++i) {
                cursor->to_next_sibling();
            }
        }
        at = child;
        ++nodes_listed;
        return cursor->node();
    };
    // The pieces read from the last reading keep its nodes up to the first piece read otherwise: as of a
    // tree read from the last one, those the last build looked at before it are this reading's, and those
    // before the mark that the walk goes on at need not be listed.
    const WalkMark* from = nullptr;
    if (last && !last->marks.empty() && !last->paragraph && last->first_reading && trees &&
        trees->kept_before && trees->first_reading && count > 0 && !last->nodes.empty() &&
        walked(node_at(0)) == last->nodes.front()) {
        const Local kept{*trees->kept_before};
        from = resumable_with([&](std::size_t wanted) {
            std::size_t alike = 0;
            while (alike < wanted && alike < count && alike < last->nodes.size() &&
                   last->nodes[alike].end < kept) {
                ++alike;
            }
            return alike;
        });
        if (from && (from->nodes_read <= from->child || from->child >= count ||
                     walked(node_at(from->child)) != last->nodes[from->child])) {
            from = nullptr;
        }
    }
    if (!from && tail_basis && (!last || last->marks.empty())) {
        // Nothing of this chunk's own last build to compare them with: the nodes are listed as the walk
        // comes to them, and past those that it takes from the tail's.
        nodes_listed = 0;
        next->listed_nodes = count;
        marked_from(nullptr, 0, count, node_at, step);
        tail_basis.reset();
        return;
    }
    if (!from) {
        std::vector<syntax::Node> nodes;
        nodes.reserve(count);
        for (const auto root : roots) {
            syntax::Cursor all(root);
            for (bool more = all.to_first_child(); more; more = all.to_next_sibling()) {
                nodes.push_back(all.node());
            }
        }
        nodes_listed = nodes.size();
        marked(nodes, step);
        tail_basis.reset();
        return;
    }
    nodes_listed = 0;
    nodes_moved = true;
    nodes_shift = static_cast<std::ptrdiff_t>(count) - static_cast<std::ptrdiff_t>(last->listed_nodes);
    next->listed_nodes = count;
    marked_from(from, from->child, count, node_at, step);
    nodes_moved = false;
    nodes_shift = 0;
    tail_basis.reset();
}

void Builder::marked_from(const WalkMark* from, std::size_t first, std::size_t count,
                          FunctionRef<syntax::Node(std::size_t)> node_at,
                          FunctionRef<bool(syntax::Node)> step) {
    VERIFY((first == 0 || (from && from->child == first)) && "nodes are left out only before a mark");
    std::size_t child = 0;
    if (from) {
        // The marks before the one gone on from hold for this build as they did for the last.
        child = from->child;
        next->nodes.assign(last->nodes.begin(), last->nodes.begin() + static_cast<std::ptrdiff_t>(child));
        next->marks.assign(last->marks.begin(),
                           last->marks.begin() + static_cast<std::ptrdiff_t>(from - last->marks.data()));
        next->marks.push_back(*from);
        resumed_after = child;
        resume(*from);
    }
    // How far the constructs and ranges placed so far reach: the caret on any of them opens it.
    Local reach;
    std::size_t reached_constructs = 0;
    // Each mark is spaced from where the one before it was, as the walk that placed it spaced it, so that a
    // walk gone on from a mark places the marks after it where the last one did.
    std::size_t last_mark_at = next->marks.empty() ? 0 : next->marks.back().reach.value();
    // The line feed after the spacing from the last mark.
    std::size_t line_end_from = std::string_view::npos;
    std::size_t line_end = 0;
    for (; child < count; ++child) {
        auto node = node_at(child);
        next->nodes.push_back(walked(node));
        for (; reached_constructs < constructs.size(); ++reached_constructs) {
            const auto& occurrence = constructs[reached_constructs];
            reach = std::max({reach, occurrence.end, occurrence.area.first.end, occurrence.area.second.end});
        }
        for (const auto& range : ranges) {
            reach = std::max(reach, range.range.end);
        }
        const Local here = std::max({cursor, start_of(node), reach});
        const auto spaced = [&] {
            if (here.value() < last_mark_at + mark_spacing) {
                return false;
            }
            if (line_end_from != last_mark_at) {
                line_end_from = last_mark_at;
                line_end = text.find('\n', last_mark_at + mark_spacing);
            }
            return start_of(node).value() > line_end || here.value() >= last_mark_at + line_free_spacing;
        };
        if (child > 0 && !too_deep && !show_source && spaced()) {
            next->marks.push_back(mark_at(child, here));
            last_mark_at = here.value();
            if (const auto to = rejoin(child, count)) {
                child = *to;
                node = node_at(child);
                next->nodes.push_back(walked(node));
                last_mark_at = next->marks.back().reach.value();
            }
        }
        if (!step(node)) {
            break;
        }
    }
    // What each mark's walk had looked at of the nodes.
    for (auto& mark : next->marks) {
        mark.nodes_read = static_cast<std::size_t>(
            std::ranges::partition_point(
                next->nodes, [&](const WalkedNode& walked) { return walked.start < mark.read_end; }) -
            next->nodes.begin());
    }
}

}  // namespace quorbin::latex::projection::project
