#include "latex/projection/project/builder.h"

#include <algorithm>

// A key in a long paragraph changes what its walk places from the edit on, and what the caret opens: the
// walk of such a paragraph marks where it stood before some of its nodes, and the next build goes on from the
// last mark before the first byte that the edit changed and the first place of the caret, now or then, once
// the nodes that the walk had looked at up to there are those of the new tree.

namespace quorbin::latex::projection::project {

namespace {

/// Marks stand this many bytes apart at least, so that a paragraph of seventy lines holds a few dozen.
constexpr std::size_t mark_spacing = 160;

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

WalkMark Builder::mark_at(std::size_t child, Local reach) const {
    WalkMark mark;
    mark.child = child;
    mark.read_end = read_end_from(text, reach);
    mark.state = carried(0);
    mark.edge = edge(mark.state);
    mark.ranges = ranges;
    mark.range_cursor = range_cursor;
    mark.depth = depth;
    return mark;
}

const WalkMark* Builder::resumable(std::span<const syntax::Node> nodes) const {
    if (!last || last->marks.empty()) {
        return nullptr;
    }
    // The text read up to a mark is as it was, and the caret, now and then, opened nothing before it.
    const Local limit = std::min({unchanged, content_len, last->content_len});
    auto usable = std::ranges::partition_point(last->marks, [&](const WalkMark& mark) {
        return mark.read_end <= limit && clear_before(caret, mark.read_end) &&
               clear_before(last->caret, mark.read_end);
    });
    if (usable == last->marks.begin()) {
        return nullptr;
    }
    // The nodes that the walk had looked at are those of this tree: how many of them lead alike.
    const std::size_t wanted = std::prev(usable)->nodes_read;
    std::size_t alike = 0;
    while (alike < wanted && alike < nodes.size() && alike < last->nodes.size() &&
           walked(nodes[alike]) == last->nodes[alike]) {
        ++alike;
    }
    while (usable != last->marks.begin() && std::prev(usable)->nodes_read > alike) {
        --usable;
    }
    return usable == last->marks.begin() ? nullptr : &*std::prev(usable);
}

void Builder::resume(const WalkMark& mark) {
    const auto& state = mark.state;
    const auto& edge = mark.edge;
    leaves = std::move(last->leaves);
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
    marked(node.children(), [&](syntax::Node child) {
        if (start_of(child) >= end) {
            return false;
        }
        sibling(child, end, style);
        return true;
    });
    --nesting;
    plain(end, style);
}

void Builder::marked(std::span<const syntax::Node> nodes, FunctionRef<bool(syntax::Node)> step) {
    const auto* from = resumable(nodes);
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
    std::size_t last_mark_at = next->marks.empty() ? 0 : next->marks.back().state.cursor.value();
    for (; child < nodes.size(); ++child) {
        const auto node = nodes[child];
        next->nodes.push_back(walked(node));
        for (; reached_constructs < constructs.size(); ++reached_constructs) {
            const auto& occurrence = constructs[reached_constructs];
            reach = std::max({reach, occurrence.end, occurrence.area.first.end, occurrence.area.second.end});
        }
        for (const auto& range : ranges) {
            reach = std::max(reach, range.range.end);
        }
        const Local here = std::max({cursor, start_of(node), reach});
        if (child > 0 && here.value() >= last_mark_at + mark_spacing && !too_deep && !show_source) {
            next->marks.push_back(mark_at(child, here));
            last_mark_at = here.value();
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
