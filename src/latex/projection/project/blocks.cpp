#include "latex/projection/project/builder.h"
#include "support/ascii.h"
#include "support/range.h"
#include "support/strings.h"
#include "support/unicode.h"

#include <algorithm>
#include <type_traits>

// The block layer of the view builder: which LaTeX structures become which blocks. Whatever does not meet
// the exact conditions shows as LaTeX source in a block of its own.

namespace quorbin::latex::projection::project {

namespace {

const Style source_style{std::nullopt, std::nullopt, Style::Source};

}  // namespace

bool Builder::starts_line(Local offset) const {
    return is_blank(local_slice(text, {line_begin(text, offset), offset}));
}

bool Builder::ends_line(Local offset) const {
    const auto feed = text.find('\n', offset.value());
    return is_blank(slice(text, {offset.value(), feed == std::string_view::npos ? text.size() : feed}));
}

std::optional<Builder::HeadingParts> Builder::heading_parts(syntax::Node node) const {
    const auto* construct = construct::node(node.kind());
    if (!construct || construct->role != ConstructRole::Heading) {
        return std::nullopt;
    }
    const auto children = node.children();
    if (children.size() < 2) {
        return std::nullopt;
    }
    std::size_t title_index = 1;
    if (children[1].kind() == "brack_group") {
        if (children[1].start() != children[0].end()) {
            return std::nullopt;
        }
        title_index = 2;
    }
    if (children.size() <= title_index) {
        return std::nullopt;
    }
    const auto title = children[title_index];
    const auto title_group = group(title);
    if (!title_group || title.start() != children[title_index - 1].end()) {
        return std::nullopt;
    }
    if (trim(local_slice(text, {title_group->content_start, title_group->content_end})).empty()) {
        return std::nullopt;
    }
    return HeadingParts{construct, title, title_group->content(),
                        static_cast<std::uint8_t>(construct->number)};
}

Block Builder::heading_leaf(syntax::Node node, const HeadingParts& parts) {
    const auto leaf = open(start_of(node), leaf_role::Heading{});
    const auto start = start_of(node);
    const auto group_end = end_of(parts.title);
    const auto registered =
        construct(*parts.construct, start, group_end,
                  Area::Parts{{start, parts.content.start}, {parts.content.end, group_end}}, parts.content);
    push(parts.content.start, "", HiddenSegment{Hide::Prefix, Side{registered.index, Role::Begin}}, Style{});
    scoped([&] { walk(parts.title, parts.content.end, Style{}); });
    push(group_end, "", HiddenSegment{Hide::Suffix, Side{registered.index, Role::End}}, Style{});
    return Block{block::Heading{leaf, parts.level}};
}

std::optional<std::optional<Builder::HeadingParts>> Builder::nested_kind(syntax::Node node) const {
    const auto kind = node.kind();
    if (kind.ends_with("_environment") || kind == "displayed_equation") {
        // One inside a formula that the tree reads as text is the formula's. A display begun after text on
        // its line is no picture: it stays in that line as its source, in an item or a proof as in a
        // paragraph, where a block of its own would cut the line in three.
        if ((kind == "displayed_equation" && !starts_line(start_of(node))) || in_formula_read_apart(node)) {
            return std::nullopt;
        }
        return std::optional<HeadingParts>();
    }
    if (auto parts = heading_parts(node); parts && starts_line(start_of(node))) {
        return parts;
    }
    return std::nullopt;
}

bool Builder::in_formula_read_apart(syntax::Node node) const {
    const auto* formulas = misread_formulas();
    if (!formulas) {
        return false;
    }
    const auto start = start_of(node).value();
    const auto holder = std::ranges::upper_bound(*formulas, start, {}, &Range::start);
    return holder != formulas->begin() && std::prev(holder)->contains(start);
}

void Builder::run(std::span<const syntax::Node> nodes, Local end, Style inherited) {
    const auto head_end = [&](syntax::Node heading) {
        const auto head = heading_head(heading);
        const auto last = heading.child(std::min(head, heading.child_count()) - 1);
        return std::min(last ? end_of(*last) : end_of(heading), end);
    };
    const auto step = [&](syntax::Node node) {
        if (start_of(node) >= end) {
            return false;
        }
        if (end_of(node) <= cursor) {
            return true;
        }
        if (is_heading(node)) {
            if (const auto until = head_end(node); until > cursor) {
                scoped([&] { walk(node, until, inherited); });
            }
        } else {
            sibling(node, end, inherited);
        }
        return true;
    };
    if (std::exchange(marks_walk, false) && next) {
        // The heading that the prose after it lies in, its head walked, places nothing more, and ends where
        // the chunk does: the marks' walk leaves it out, so that the nodes before an edit are those that the
        // last walk looked at.
        while (!nodes.empty() && is_heading(nodes.front()) && end_of(nodes.front()) > cursor &&
               head_end(nodes.front()) <= cursor) {
            nodes = nodes.subspan(1);
        }
        marked(nodes, step);
    } else {
        for (const auto node : nodes) {
            if (!step(node)) {
                break;
            }
        }
    }
    plain(end, inherited);
}

void Builder::blank_line(Local start, Local end, std::vector<Block>& out) {
    if (!blank || *blank < cursor || *blank < start || *blank >= end) {
        return;
    }
    const auto feed = text.find('\n', blank->value());
    if (feed == std::string_view::npos || feed >= end.value()) {
        return;
    }
    auto line_end = static_cast<Local>(feed);
    while (line_end > *blank && text[line_end.value() - 1] == '\r') {
        --line_end;
    }
    const auto leaf = open(*blank, leaf_role::Paragraph{});
    out.push_back(Block{block::Paragraph{leaf}});
    push(line_end, std::nullopt, TextSegment{}, Style{});
}

void Builder::prose_paragraphs(const std::vector<syntax::Node>& nodes, Local start, Local end,
                               std::vector<Block>& out) {
    // The inherited style travels in `prose_style_`, set by `body`. Word by word, and each paragraph from
    // where the last one stopped: the grammar may give all the paragraphs of a stretch one text node.
    const auto pieces = words(nodes);
    std::size_t next = 0;
    Local gap = start;
    for_each_paragraph(text, start, end, [&](Local first, Local last) {
        blank_line(gap, first, out);
        if (first >= cursor) {
            const auto leaf = open(first, leaf_role::Paragraph{});
            out.push_back(Block{block::Paragraph{leaf}});
        }
        while (next < pieces.size() && end_of(pieces[next]) <= cursor) {
            ++next;
        }
        run(std::span(pieces).subspan(next), last, prose_style_);
        gap = last;
    });
    blank_line(gap, end, out);
}

void Builder::body(const std::vector<syntax::Node>& nodes, Local start, Local end, bool outside_item,
                   Style inherited, std::vector<Block>& out) {
    const auto saved_style = std::exchange(prose_style_, inherited);
    Local stretch = start;
    std::size_t since = 0;
    const auto prose_before = [&](std::size_t upto, Local until) {
        body_block({stretch, until}, true, out, [&] {
            const std::vector<syntax::Node> stretch_nodes(nodes.begin() + static_cast<std::ptrdiff_t>(since),
                                                          nodes.begin() + static_cast<std::ptrdiff_t>(upto));
            prose_paragraphs(stretch_nodes, stretch, until, out);
        });
    };
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto node = nodes[i];
        if (start_of(node) >= end) {
            break;
        }
        const auto kind = nested_kind(node);
        if (!kind) {
            continue;
        }
        prose_before(i, start_of(node));
        if (*kind) {
            out.push_back(heading_leaf(node, **kind));
            auto line_end = text.find_first_of("\r\n", start_of(node).value());
            Local limit = line_end == std::string_view::npos ? static_cast<Local>(text.size())
                                                             : static_cast<Local>(line_end);
            Local next_block = end;
            for (auto j = i + 1; j < nodes.size(); ++j) {
                if (nested_kind(nodes[j])) {
                    next_block = start_of(nodes[j]);
                    break;
                }
            }
            limit = std::min({limit, next_block, end_of(node)});
            scoped([&] { walk(node, limit, inherited); });
            stretch = cursor;
        } else {
            body_block({start_of(node), end_of(node)}, false, out, [&] { nested(node, outside_item, out); });
            stretch = std::max(cursor, end_of(node));
        }
        since = i + 1;
    }
    prose_before(nodes.size(), end);
    prose_style_ = saved_style;
}

Builder::Carried Builder::carried(std::size_t blocks) const {
    if (!prose_snapshot_.holds(prose_stack)) {
        prose_snapshot_ = StackSnapshot<bool>(prose_stack);
    }
    if (!lists_snapshot_.holds(enclosing_lists)) {
        lists_snapshot_ = StackSnapshot<std::uint32_t>(enclosing_lists);
    }
    return {cursor,        leaves.size(), constructs.size(), tables.size(),   skipped.size(), blocks,
            ranges.size(), pending_skip,  prose_snapshot_,   lists_snapshot_, innermost_list, scope_base,
            nesting,       prose_style_,  show_source,       prose,           scope_prose,    too_deep};
}

void Builder::go_on_from(const Carried& state) {
    cursor = state.cursor;
    pending_skip = state.pending_skip;
    state.prose_stack.restore(prose_stack);
    state.enclosing_lists.restore(enclosing_lists);
    innermost_list = state.innermost_list;
    scope_base = state.scope_base;
    nesting = state.nesting;
    prose_style_ = state.prose_style;
    show_source = state.show_source;
    prose = state.prose;
    scope_prose = state.scope_prose;
    too_deep = state.too_deep;
}

Builder::Edge Builder::edge(const Carried& before) const {
    Edge edge;
    if (before.leaves > 0) {
        const auto& leaf = leaves[before.leaves - 1];
        edge.segments = leaf.segments.size();
        edge.shown = leaf.text.size();
        edge.end = leaf.source.end;
        if (!leaf.segments.empty()) {
            edge.last_segment = leaf.segments.back();
        }
    }
    if (before.skipped > 0) {
        edge.last_skipped = skipped[before.skipped - 1];
    }
    edge.compactions = compactions;
    return edge;
}

std::vector<Builder::EnvironmentRange> Builder::ranges_into(LocalRange reach, std::size_t count) const {
    std::vector<EnvironmentRange> found;
    for (std::size_t i = 0; i < count && i < ranges.size(); ++i) {
        if (ranges[i].range.start < reach.end && ranges[i].range.end > reach.start) {
            found.push_back(ranges[i]);
        }
    }
    return found;
}

void Builder::keep(std::size_t slot, LocalRange key, bool prose_stretch, Carried before,
                   const Edge& edge_before, const std::vector<Block>& out) {
    const auto since = [](const auto& all, std::size_t start) {
        return std::vector(all.begin() + static_cast<std::ptrdiff_t>(start), all.end());
    };
    const auto feed = text.find('\n', std::max(key.end, cursor).value());
    const bool self_contained =
        edge(before) == edge_before && !before.pending_skip && ranges.size() >= before.ranges;
    const LocalRange reach{before.cursor, cursor};
    auto into = self_contained ? ranges_into(reach, before.ranges) : std::vector<EnvironmentRange>{};
    auto placed = self_contained ? since(ranges, before.ranges) : std::vector<EnvironmentRange>{};
    next->blocks[slot] = BuiltBlock{key,
                                    prose_stretch,
                                    Local{feed == std::string_view::npos ? text.size() : feed + 1},
                                    self_contained,
                                    before,
                                    carried(out.size()),
                                    std::move(into),
                                    std::move(placed),
                                    since(out, before.blocks),
                                    since(leaves, before.leaves),
                                    since(constructs, before.constructs),
                                    since(tables, before.tables),
                                    since(skipped, before.skipped)};
}

Local moved(Local at, std::ptrdiff_t by) {
    return Local{static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at.value()) + by)};
}

LocalRange moved(LocalRange range, std::ptrdiff_t by) {
    return {moved(range.start, by), moved(range.end, by)};
}

void move_occurrence(Occurrence& construct, std::ptrdiff_t by) {
    construct.start = moved(construct.start, by);
    construct.end = moved(construct.end, by);
    if (construct.area.kind != Area::Kind::None) {
        construct.area.first = moved(construct.area.first, by);
    }
    if (construct.area.kind == Area::Kind::Two) {
        construct.area.second = moved(construct.area.second, by);
    }
    if (construct.group) {
        construct.group = moved(*construct.group, by);
    }
}

namespace {

void move_blocks(std::vector<Block>& blocks, std::ptrdiff_t by) {
    for (auto& block : blocks) {
        std::visit(
            [&]<typename B>(B& b) {
                if constexpr (std::is_same_v<B, block::Callout>) {
                    b.at = moved(b.at, by);
                    move_blocks(b.body, by);
                } else if constexpr (std::is_same_v<B, block::List>) {
                    for (auto& item : b.items) {
                        move_blocks(item, by);
                    }
                } else if constexpr (std::is_same_v<B, block::Quote> || std::is_same_v<B, block::Float> ||
                                     std::is_same_v<B, block::Subfloat>) {
                    move_blocks(b.body, by);
                }
            },
            block.value);
    }
}

/// The block as it would stand `by` bytes later in the text.
void move(BuiltBlock& block, std::ptrdiff_t by) {
    block.key = moved(block.key, by);
    block.read_end = moved(block.read_end, by);
    for (auto* state : {&block.before, &block.after}) {
        state->cursor = moved(state->cursor, by);
        if (state->pending_skip) {
            state->pending_skip = moved(*state->pending_skip, by);
        }
    }
    for (auto* ranges : {&block.ranges_into, &block.ranges}) {
        for (auto& range : *ranges) {
            range.range = moved(range.range, by);
        }
    }
    move_blocks(block.blocks, by);
    for (auto& leaf : block.leaves) {
        leaf.source = moved(leaf.source, by);
        for (auto& segment : leaf.segments) {
            segment.source = moved(segment.source, by);
        }
        if (auto* item = std::get_if<leaf_role::Item>(&leaf.role)) {
            item->start = moved(item->start, by);
            item->text = moved(item->text, by);
        }
    }
    for (auto& construct : block.constructs) {
        move_occurrence(construct, by);
    }
    for (auto& skipped : block.skipped) {
        skipped = moved(skipped, by);
    }
}

/// Calls `each` on every leaf index that `blocks` hold, at any depth.
template <typename Blocks, typename Each>
void for_each_leaf_index(Blocks& blocks, Each&& each) {
    for (auto& block : blocks) {
        std::visit(
            [&]<typename B>(B& b) {
                using Kind = std::remove_const_t<B>;
                if constexpr (std::is_same_v<Kind, block::Callout>) {
                    if (b.header) {
                        each(*b.header);
                    }
                    for_each_leaf_index(b.body, each);
                } else if constexpr (std::is_same_v<Kind, block::List>) {
                    for (auto& item : b.items) {
                        for_each_leaf_index(item, each);
                    }
                } else if constexpr (std::is_same_v<Kind, block::Quote> ||
                                     std::is_same_v<Kind, block::Float> ||
                                     std::is_same_v<Kind, block::Subfloat>) {
                    for_each_leaf_index(b.body, each);
                } else if constexpr (std::is_same_v<Kind, block::Table>) {
                    for (auto& row : b.rows) {
                        for (auto& leaf : row) {
                            each(leaf);
                        }
                    }
                } else {
                    each(b.leaf);
                }
            },
            block.value);
    }
}

/// Calls `on_construct` on every construct index that `leaves` and `ranges` hold, `on_list` on the list that
/// an item's role names and `on_table` on a cell's table.
template <typename Leaves, typename Ranges, typename OnConstruct, typename OnList, typename OnTable>
void for_each_index(Leaves& leaves, Ranges& ranges, OnConstruct&& on_construct, OnList&& on_list,
                    OnTable&& on_table) {
    for (auto& leaf : leaves) {
        for (auto& segment : leaf.segments) {
            std::visit(
                [&]<typename K>(K& kind) {
                    using Kind = std::remove_const_t<K>;
                    if constexpr (std::is_same_v<Kind, AtomSegment>) {
                        on_construct(kind.construct);
                    } else if constexpr (std::is_same_v<Kind, HiddenSegment>) {
                        if (kind.side) {
                            on_construct(kind.side->construct);
                        }
                    }
                },
                segment.kind);
        }
        if (auto* item = std::get_if<leaf_role::Item>(&leaf.role)) {
            on_list(item->list);
        } else if (auto* cell = std::get_if<leaf_role::Cell>(&leaf.role)) {
            on_table(cell->table);
        }
    }
    for (auto& range : ranges) {
        on_construct(range.construct);
    }
}

Builder::Renumbering renumbering(const Builder::Carried& was, const Builder::Carried& now) {
    const auto by = [](std::size_t from, std::size_t to) {
        return static_cast<std::ptrdiff_t>(to) - static_cast<std::ptrdiff_t>(from);
    };
    return {by(was.leaves, now.leaves), by(was.constructs, now.constructs), by(was.tables, now.tables),
            by(was.skipped, now.skipped), by(was.ranges, now.ranges)};
}

/// Whether `block` names, by an index that the renumbering moves, anything that was placed before it: the
/// list that holds it aside, whose index the carried state holds. What stood before the block may have moved
/// as well, and nothing tells by how much.
bool refers_before(const BuiltBlock& block, const Builder::Renumbering& by) {
    const auto& base = block.before;
    bool before = false;
    if (by.leaves != 0) {
        for_each_leaf_index(block.blocks, [&](std::uint32_t leaf) { before |= leaf < base.leaves; });
    }
    const auto construct = [&](std::uint32_t index) {
        before |= by.constructs != 0 && index < base.constructs;
    };
    const auto list = [&](std::uint32_t index) {
        before |= by.constructs != 0 && index < base.constructs && index != base.innermost_list;
    };
    const auto table = [&](std::uint32_t index) { before |= by.tables != 0 && index < base.tables; };
    for_each_index(block.leaves, block.ranges, construct, list, table);
    return before;
}

/// The block's indices of what it placed, and its counts, as they stand when `by` more of each were placed
/// before `base`, the state the block it lies in began from.
void renumber(BuiltBlock& block, const Builder::Carried& base, const Builder::Renumbering& by) {
    const auto shift = [](std::uint32_t& index, std::size_t from, std::ptrdiff_t delta) {
        if (index >= from) {
            index = static_cast<std::uint32_t>(static_cast<std::ptrdiff_t>(index) + delta);
        }
    };
    const auto count = [](std::size_t& count, std::ptrdiff_t delta) {
        count = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(count) + delta);
    };
    for (auto* state : {&block.before, &block.after}) {
        count(state->leaves, by.leaves);
        count(state->constructs, by.constructs);
        count(state->tables, by.tables);
        count(state->skipped, by.skipped);
        count(state->ranges, by.ranges);
        shift(state->innermost_list, base.constructs, by.constructs);
    }
    for_each_leaf_index(block.blocks, [&](std::uint32_t& leaf) { shift(leaf, base.leaves, by.leaves); });
    const auto construct = [&](std::uint32_t& index) { shift(index, base.constructs, by.constructs); };
    const auto table = [&](std::uint32_t& index) { shift(index, base.tables, by.tables); };
    for_each_index(block.leaves, block.ranges, construct, construct, table);
    for (auto& range : block.ranges_into) {
        construct(range.construct);
    }
}

}  // namespace

bool Builder::fits(const BuiltBlock& block, std::ptrdiff_t by, const Carried& before, bool renumbered) const {
    if (!block.self_contained) {
        return false;
    }
    auto expected = block.before;
    expected.cursor = moved(expected.cursor, by);
    if (expected.pending_skip) {
        expected.pending_skip = moved(*expected.pending_skip, by);
    }
    if (renumbered) {
        if (const auto shift = renumbering(block.before, before);
            !shift.none() && refers_before(block, shift)) {
            return false;
        }
        expected.leaves = before.leaves;
        expected.constructs = before.constructs;
        expected.tables = before.tables;
        expected.skipped = before.skipped;
        expected.ranges = before.ranges;
    }
    if (expected != before) {
        return false;
    }
    // The caret opens what it touches, and what touches it lies on the lines of the block: a caret there, now
    // or at the last build, may change what the block shows.
    const LocalRange lines{line_begin(text, moved(block.key.start, by)), moved(block.read_end, by)};
    const auto clear_of = [](const Caret& at, LocalRange span) {
        const auto outside = [&](std::optional<Local> end) {
            return !end || !span.touches(LocalRange::at(*end));
        };
        return outside(at.from) && outside(at.to);
    };
    if (!clear_of(caret, lines) || !clear_of(last->caret, moved(lines, -by))) {
        return false;
    }
    auto into = block.ranges_into;
    for (auto& range : into) {
        range.range = moved(range.range, by);
    }
    return ranges_into({before.cursor, moved(block.after.cursor, by)}, ranges.size()) == into;
}

bool Builder::take(LocalRange key, bool prose_stretch, const Carried& before, std::vector<Block>& out,
                   bool for_view) {
    if (!last) {
        return false;
    }
    auto& kept = last->blocks;
    const auto old_size = last->text.size();
    // A block before the edit stands where it stood, and one after it has moved with the text after it, whose
    // bytes from the line before the block's up to the end of the line where it stops are as they were.
    for (auto i = last_block; i < kept.size(); ++i) {
        auto& block = kept[i];
        if (block.key.start > key.start && moved(block.key.start, grown) > key.start) {
            break;
        }
        if (block.prose_stretch != prose_stretch) {
            continue;
        }
        std::optional<std::ptrdiff_t> by;
        // An item may follow an edit that placed more or fewer leaves or constructs before it, as an item
        // made by Enter or a formula typed does: it is taken with its indices moved, as a fresh build would
        // number them. The callout body's blocks tell the rows that they stand at the same indices.
        const bool renumbered = !for_view;
        if (block.key == key && block.read_end <= unchanged && fits(block, 0, before, renumbered)) {
            by = 0;
        } else if (moved(block.key, grown) == key && block.tables.empty()) {
            const auto window = line_begin(last->text, block.key.start).value();
            const auto read_from = window >= 2 ? window - 2 : 0;
            if (read_from >= old_size - unchanged_end && fits(block, grown, before, renumbered)) {
                by = grown;
            }
        }
        if (!by) {
            continue;
        }
        const auto base = block.before;
        const auto shift = renumbered ? renumbering(base, before) : Renumbering{};
        const auto bring = [&](BuiltBlock& kept_block) {
            if (*by != 0) {
                move(kept_block, *by);
            }
            if (!shift.none()) {
                renumber(kept_block, base, shift);
            }
        };
        bring(block);
        if (for_view) {
            taken.push_back({static_cast<std::uint32_t>(out.size()),
                             static_cast<std::uint32_t>(block.blocks.size()),
                             static_cast<std::uint32_t>(leaves.size()),
                             static_cast<std::uint32_t>(block.leaves.size()), *by});
        }
        const auto append = [](auto& to, const auto& from) { to.insert(to.end(), from.begin(), from.end()); };
        append(out, block.blocks);
        append(leaves, block.leaves);
        append(constructs, block.constructs);
        append(tables, block.tables);
        append(skipped, block.skipped);
        ranges.insert(ranges.end(), block.ranges.begin(), block.ranges.end());
        go_on_from(block.after);
        // Kept for the next build as this one would have made it: the same block from the same state, and
        // the blocks kept inside it, as the items of a list in a list's item, which follow it.
        next->blocks.push_back(std::move(block));
        const LocalRange outer = next->blocks.back().key;
        auto end = i + 1;
        for (; end < kept.size(); ++end) {
            auto& inner = kept[end];
            const auto at = moved(inner.key, *by);
            if (at.start <= outer.start || at.start >= outer.end || at.end > outer.end) {
                break;
            }
            bring(inner);
            next->blocks.push_back(std::move(inner));
        }
        last_block = end;
        return true;
    }
    return false;
}

void Builder::nested(syntax::Node node, bool outside_item, std::vector<Block>& out) {
    const auto counts =
        std::tuple{leaves.size(), constructs.size(), tables.size(), ranges.size(), skipped.size()};
    const auto saved_cursor = cursor;
    const auto saved_range_cursor = range_cursor;
    const auto saved_skip = pending_skip;
    const auto saved_show = std::exchange(show_source, false);
    ++depth;
    auto result = nesting >= max_nesting ? Structured(Refusal{}) : structured(node, outside_item);
    --depth;
    const bool opened = show_source;
    show_source = saved_show;
    if (auto* block = std::get_if<Block>(&result); block && !opened) {
        out.push_back(std::move(*block));
        return;
    }
    const auto [leaf_count, construct_count, table_count, range_count, skipped_count] = counts;
    // The environment's own record stays, so that the view still tells which environment the caret is in;
    // and so do the records the caret opened inside it, so that the view is built again once the caret
    // leaves them.
    std::vector<Occurrence> kept;
    if (std::holds_alternative<Block>(result)) {
        for (std::size_t i = construct_count; i < constructs.size(); ++i) {
            if (i == construct_count || constructs[i].area.touched_by(caret)) {
                kept.push_back(constructs[i]);
            }
        }
    }
    leaves.resize(leaf_count);
    constructs.resize(construct_count);
    tables.resize(table_count);
    ranges.resize(range_count);
    skipped.resize(skipped_count);
    cursor = saved_cursor;
    range_cursor = saved_range_cursor;
    pending_skip = saved_skip;
    constructs.insert(constructs.end(), kept.begin(), kept.end());
    // A verbatim environment shows as its source too, but stays on record, so that what is typed or pasted
    // into its text is taken as it stands: no brace is stepped over and no sign escaped there.
    if (const auto* verbatim = verbatim_environment(node);
        verbatim && std::holds_alternative<Refusal>(result)) {
        construct(*verbatim, start_of(node), end_of(node), std::nullopt);
    }
    const auto leaf = open(start_of(node), leaf_role::Source{});
    // The caret on the blanks after the end, on its line, opens the environment as on its end, and the
    // source takes them in, so that the caret keeps its place there as in a chunk shown as its source.
    auto source_end = end_of(node);
    if (ends_line(source_end)) {
        while (source_end.value() < text.size() &&
               (text[source_end.value()] == ' ' || text[source_end.value()] == '\t')) {
            ++source_end;
        }
    }
    push(source_end, std::nullopt, TextSegment{}, source_style);
    const auto* refusal = std::get_if<Refusal>(&result);
    if (refusal && refusal->reason) {
        out.push_back(Block{block::Unsupported{*refusal->reason, leaf}});
    } else {
        out.push_back(Block{block::Source{leaf}});
    }
}

const Construct* Builder::verbatim_environment(syntax::Node node) const {
    const auto start = start_of(node).value();
    if (!text.substr(start).starts_with("\\begin")) {
        return nullptr;
    }
    const auto name = environment_name(text, start + 6);
    const auto* construct = name ? construct::environment(name->name) : nullptr;
    return construct && construct->role == ConstructRole::Verbatim ? construct : nullptr;
}

Structured Builder::structured(syntax::Node node, bool outside_item) {
    Structured result = Refusal{};
    ++nesting;
    scoped([&] { result = choose(node, outside_item); });
    --nesting;
    return result;
}

Structured Builder::choose(syntax::Node node, bool outside_item) {
    const Construct* construct = nullptr;
    std::string_view name;
    if (node.kind() == "displayed_equation") {
        construct = &construct::display();
    } else {
        const auto first = node.child(0);
        const auto environment = first ? begin_environment(*first, text) : std::nullopt;
        if (!environment) {
            return Refusal{};
        }
        name = environment->name;
        construct = construct::environment(name);
        const bool theorem_like = construct && (construct->role == ConstructRole::TheoremLike ||
                                                construct->role == ConstructRole::DefinitionLike);
        if (!declared.theorems.empty() && declared.theorem(name) && (!construct || theorem_like)) {
            construct = &construct::declared_theorem();
        }
    }
    if (!construct) {
        return Refusal{};
    }
    switch (construct->role) {
    case ConstructRole::DisplayMath:
    case ConstructRole::Diagram: return display_block(node, *construct);
    case ConstructRole::List: return list_environment(node, *construct, outside_item);
    case ConstructRole::Figure:
    case ConstructRole::TableFloat: return float_environment(node, *construct);
    case ConstructRole::Tabular: return tabular(node, *construct);
    case ConstructRole::Quote:
    case ConstructRole::Abstract:
    case ConstructRole::TheoremLike:
    case ConstructRole::DefinitionLike:
    case ConstructRole::Frame: return callout(node, *construct, name);
    default: return Refusal{};
    }
}

bool Builder::closed_display(syntax::Node node) const {
    const auto first = node.child(0);
    const auto last = node.last_child();
    if (!first || !last || *first == *last) {
        return false;
    }
    const auto opening = first->kind();
    const bool closes = (opening == "\\[" && last->kind() == "\\]") ||
                        (opening == "$$" && last->kind() == "$$" && last->start() > first->start()) ||
                        (opening != "\\[" && opening != "$$" && last->kind() == "end");
    return closes && last->start() != last->end() && !last->is_missing() && !node.has_error();
}

Structured Builder::display_block(syntax::Node node, const Construct& construct) {
    if (!closed_display(node)) {
        return Refusal{};
    }
    if (starts_line(start_of(node)) && ends_line(end_of(node))) {
        const auto registered = this->construct(construct, start_of(node), end_of(node), std::nullopt);
        return picture(node, registered.index);
    }
    // Begun inside a line of prose, a formula environment is set between the prose before and after.
    if (paragraph_display(node) != &construct) {
        return Refusal{};
    }
    const auto index = paragraph_display_occurrence(node, construct);
    if (constructs[index].area.touched_by(caret)) {
        show_source = true;
    }
    return picture(node, index);
}

Block Builder::picture(syntax::Node node, std::uint32_t construct) {
    // Of the blanks between the prose and a formula begun on its line, all but the last, which parts the two
    // caret stops, are the prose's: a space typed at its end is where the caret stands, not at the formula.
    const auto start = start_of(node);
    if (!leaves.empty() && leaves.back().source.end == cursor && start > cursor + Local{1} &&
        (std::holds_alternative<leaf_role::Paragraph>(leaves.back().role) ||
         std::holds_alternative<leaf_role::Item>(leaves.back().role)) &&
        std::ranges::all_of(local_slice(text, {cursor, start}), [](char c) { return ascii::is_blank(c); })) {
        plain(start - Local{1}, prose_style_);
    }
    const auto leaf = open(start, leaf_role::Picture{});
    push(end_of(node), unicode::object_replacement, AtomSegment{Role::Whole, construct}, Style{});
    return Block{block::Picture{leaf}};
}

std::uint32_t Builder::paragraph_display_occurrence(syntax::Node node, const Construct& construct) {
    // Only the formula itself opens it: the prose around it on its lines is typed into as set.
    constructs.push_back(
        Occurrence{start_of(node), end_of(node), &construct, Area::one({start_of(node), end_of(node)})});
    return static_cast<std::uint32_t>(constructs.size() - 1);
}

const Construct* Builder::paragraph_display(syntax::Node node) const {
    if (!node.kind().ends_with("_environment")) {
        return nullptr;
    }
    const auto first = node.child(0);
    const auto environment = first ? begin_environment(*first, text) : std::nullopt;
    const auto* construct = environment ? construct::environment(environment->name) : nullptr;
    if (!construct || construct->role != ConstructRole::DisplayMath) {
        return nullptr;
    }
    // Glued to a word, its picture and the word's line would share a caret stop.
    const auto start = start_of(node);
    const auto end = end_of(node);
    const bool spaced =
        (start == Local{} || is_blank(local_slice(text, {start - Local{1}, start}))) &&
        (end.value() >= text.size() || is_blank(local_slice(text, LocalRange::sized(end, Local{1}))));
    return spaced && closed_display(node) ? construct : nullptr;
}

}  // namespace quorbin::latex::projection::project
