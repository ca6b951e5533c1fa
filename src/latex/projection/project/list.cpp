#include "latex/projection/project/builder.h"
#include "support/ascii.h"
#include "support/range.h"
#include "support/scope_exit.h"
#include "support/strings.h"
#include "support/verify.h"
#include "syntax/cursor.h"

#include <algorithm>
#include <atomic>
#include <utility>

// Lists: each item a list of blocks, the first line of each marked with the role that its marker is drawn
// from.

namespace quorbin::latex::projection::project {

namespace {

constexpr Style no_style{};
const Style bold{std::nullopt, std::nullopt, Style::Bold};
const Style mark_style{std::nullopt, std::nullopt, Style::Mark};
const Style source_style{std::nullopt, std::nullopt, Style::Source};

leaf_role::Item item_role(const Builder::ItemPayload& payload, bool labelled) {
    return leaf_role::Item{payload.list,   payload.start, payload.text, payload.depth, payload.kind, 0,
                           payload.nested, labelled};
}

std::atomic<std::uint64_t> next_item_id{1};

}  // namespace

std::uint64_t new_item_id() {
    return next_item_id.fetch_add(1, std::memory_order_relaxed);
}

namespace {

/// The items of a list found from where the last build found them, and the children about the edit, walked.
struct KeptItems {
    ListedItems listed;
    /// The children walked, from index `walked_from` on.
    std::size_t walked_from = 0;
    std::vector<syntax::Node> walked;
    std::optional<syntax::Node> begin;
    std::optional<syntax::Node> end;
};

bool is_item(syntax::Node node) {
    return node.kind() == "enum_item";
}

/// The items of the chunk's own list `node`, of `count` children, where the reading kept the nodes of the
/// tree that the last build walked, but for those about the edit: the items that end before the nodes kept
/// before it and those that begin among the nodes kept after it are where that build found them, moved with
/// the text, and only the children between are walked. None where that cannot be told so, or where the
/// children walked are not those of a list's items, which the walk over all of them then tells.
std::optional<KeptItems> kept_items(const Builder& b, syntax::Node node, std::size_t count) {
    const LastBuild* last = b.last.get();
    if (!last || !last->list || !b.next || b.depth != 0 || b.body_blocks || b.in_kept_item || !b.trees ||
        !b.trees->kept_before || !b.trees->first_reading || !last->first_reading ||
        last->kind != ChunkKind::Environment || count < 3) {
        return std::nullopt;
    }
    const ListedItems& was = *last->list;
    const Local kept_before{*b.trees->kept_before};
    const Local kept_after{b.trees->kept_after};
    if (was.start != start_of(node) || was.items.empty() || kept_before > b.unchanged) {
        return std::nullopt;
    }
    const auto shift = static_cast<std::ptrdiff_t>(count) - static_cast<std::ptrdiff_t>(was.children);
    const auto moved_index = [&](std::uint32_t index) {
        return static_cast<std::uint32_t>(static_cast<std::ptrdiff_t>(index) + shift);
    };
    const std::size_t n = was.items.size();
    std::size_t front = 0;
    while (front < n && was.items[front].last_end < kept_before) {
        ++front;
    }
    std::size_t back = n;
    // Those after it lie in the bytes that the text ends with as it did.
    const auto after_edit = [&](const ListedItems::Item& item) {
        const Local start = moved(item.key.start, b.grown);
        return start >= kept_after && start.value() + b.unchanged_end >= b.text.size();
    };
    while (back > front && after_edit(was.items[back - 1])) {
        --back;
    }
    // The children between the items kept: from the one that ended the last item before the edit up to the
    // first item after it, or the list's end.
    const std::size_t from = front > 0 ? was.items[front - 1].next : 1;
    const std::ptrdiff_t to = back < n ? static_cast<std::ptrdiff_t>(moved_index(was.items[back].child))
                                       : static_cast<std::ptrdiff_t>(count) - 1;
    if (to < static_cast<std::ptrdiff_t>(from) || to > static_cast<std::ptrdiff_t>(count) - 1) {
        return std::nullopt;
    }
    KeptItems kept;
    syntax::Cursor cursor(node);
    if (!cursor.to_first_child()) {
        return std::nullopt;
    }
    kept.begin = cursor.node();
    if (front > 0) {
        cursor.to_parent();
        if (cursor.to_index_of_first_child_ending_after(was.items[front - 1].last_end.value()) != from ||
            start_of(cursor.node()) != was.items[front - 1].key.end) {
            return std::nullopt;
        }
    } else if (!cursor.to_next_sibling()) {
        return std::nullopt;
    }
    kept.walked_from = from;
    for (auto index = static_cast<std::ptrdiff_t>(from); index < to; ++index) {
        const auto child = cursor.node();
        if (is_heading(child)) {
            return std::nullopt;
        }
        kept.walked.push_back(child);
        if (!cursor.to_next_sibling()) {
            return std::nullopt;
        }
    }
    // The child that ends the last item walked: the first item kept after the edit, or the list's end.
    const auto closing = cursor.node();
    if (back < n ? start_of(closing) != moved(was.items[back].key.start, b.grown)
                 : end_of(closing) != end_of(node)) {
        return std::nullopt;
    }
    if (back < n) {
        cursor.to_parent();
        if (cursor.to_index_of_first_child_ending_after(end_of(node).value() - 1) != count - 1) {
            return std::nullopt;
        }
    }
    kept.end = cursor.node();
    if (!kept.walked.empty() && !is_item(kept.walked.front())) {
        return std::nullopt;
    }

    auto& listed = kept.listed;
    listed.start = was.start;
    listed.children = count;
    listed.items.reserve(n + 1);
    listed.items.assign(was.items.begin(), was.items.begin() + static_cast<std::ptrdiff_t>(front));
    for (std::size_t i = 0; i < kept.walked.size(); ++i) {
        const auto item = kept.walked[i];
        if (!is_item(item)) {
            continue;
        }
        std::size_t next = i + 1;
        while (next < kept.walked.size() && !is_item(kept.walked[next])) {
            ++next;
        }
        const auto token = item.child(0);
        if (!token || token->kind() != "\\item") {
            return std::nullopt;
        }
        const Local item_end = next < kept.walked.size() ? start_of(kept.walked[next]) : start_of(closing);
        listed.items.push_back({static_cast<std::uint32_t>(from + i),
                                static_cast<std::uint32_t>(from + next),
                                {start_of(item), item_end},
                                end_of(kept.walked[next - 1])});
        i = next - 1;
    }
    for (std::size_t i = back; i < n; ++i) {
        const auto& item = was.items[i];
        listed.items.push_back({moved_index(item.child), moved_index(item.next), moved(item.key, b.grown),
                                moved(item.last_end, b.grown)});
    }
    return kept;
}

/// The children of `list` from the item at `item` up to the child that ends it, found by where it starts.
std::vector<syntax::Node> item_children(syntax::Node list, const ListedItems::Item& item) {
    syntax::Cursor cursor(list);
    VERIFY(cursor.to_index_of_first_child_ending_after(item.key.start.value()) == item.child &&
           start_of(cursor.node()) == item.key.start);
    std::vector<syntax::Node> children{cursor.node()};
    for (auto index = item.child + 1; index < item.next && cursor.to_next_sibling(); ++index) {
        children.push_back(cursor.node());
    }
    return children;
}

}  // namespace

Structured Builder::list_environment(syntax::Node node, const Construct& construct, bool outside_item) {
    // The chunk's own list, read again about an edit, is walked about the edit alone: its other items are
    // where the last build found them.
    auto kept = kept_items(*this, node, node.child_count());
    std::vector<syntax::Node> children;
    ListedItems listed;
    bool recorded = depth == 0 && next;
    if (!kept) {
        recorded = !flat(node, 0, children) && recorded;
        if (children.size() < 3 || !is_item(children[1])) {
            return Refusal{};
        }
        listed.start = start_of(node);
        listed.children = children.size();
        for (std::size_t i = 1; i + 1 < children.size(); ++i) {
            const auto item = children[i];
            if (!is_item(item)) {
                continue;
            }
            std::size_t next = i + 1;
            while (next + 1 < children.size() && !is_item(children[next])) {
                ++next;
            }
            const auto token = item.child(0);
            if (!token || token->kind() != "\\item") {
                return Refusal{};
            }
            listed.items.push_back({static_cast<std::uint32_t>(i),
                                    static_cast<std::uint32_t>(next),
                                    {start_of(item), start_of(children[next])},
                                    end_of(children[next - 1])});
            i = next - 1;
        }
    }
    const auto& found = kept ? kept->listed : listed;
    if (depth == 0) {
        list_children_walked = kept ? kept->walked.size() : children.size();
    }
    const auto environment = kept ? matched_env(*kept->begin, *kept->end, text)
                                  : matched_env(children.front(), children.back(), text);
    if (!environment || environment->options) {
        return Refusal{};
    }
    const auto list = kept ? this->environment(construct, *kept->begin, *kept->end)
                           : this->environment(construct, children.front(), children.back());
    // The lists around this one are those being built: asking the tree for each ancestor would take time in
    // proportion to the depth, for every level.
    const auto same_kind = std::ranges::count(enclosing_lists, construct.number);
    const auto depth = static_cast<std::uint8_t>(std::min<std::ptrdiff_t>(same_kind + 1, 255));
    enclosing_lists.push_back(construct.number);
    const auto outer_list = std::exchange(innermost_list, list);
    const ScopeExit leave([&] {
        enclosing_lists.pop_back();
        innermost_list = outer_list;
    });
    const auto kind = static_cast<std::uint8_t>(construct.number);
    // The children of an item, with those that follow it up to the next: from the walk, or found again
    // where the item is built anew.
    const auto children_of = [&](const ListedItems::Item& item) -> std::vector<syntax::Node> {
        if (!kept) {
            return {children.begin() + static_cast<std::ptrdiff_t>(item.child),
                    children.begin() + static_cast<std::ptrdiff_t>(item.next)};
        }
        if (item.child >= kept->walked_from && item.next <= kept->walked_from + kept->walked.size()) {
            const auto first =
                kept->walked.begin() + static_cast<std::ptrdiff_t>(item.child - kept->walked_from);
            return {first, first + (item.next - item.child)};
        }
        return item_children(node, item);
    };
    std::vector<std::vector<Block>> items;
    std::vector<std::uint64_t> ids;
    items.reserve(found.items.size());
    ids.reserve(found.items.size());
    for (const auto& item : found.items) {
        std::vector<Block> blocks;
        ids.push_back(item_blocks(item.key, blocks, [&] {
            const auto nodes = children_of(item);
            const std::vector<syntax::Node> following(nodes.begin() + 1, nodes.end());
            list_item(blocks, nodes.front(), *nodes.front().child(0), following, item.key.end,
                      ItemPayload{list, item.key.start, {}, depth, kind, !outside_item});
        }));
        items.push_back(std::move(blocks));
    }
    if (!items.empty() && items.back().size() == 1) {
        if (const auto* only = std::get_if<block::Paragraph>(&items.back().front().value)) {
            if (auto* role = std::get_if<leaf_role::Item>(&leaves[only->leaf].role)) {
                role->last = items.size() == 1 ? 2 : 1;
            }
        }
    }
    if (recorded) {
        next->list = kept ? std::move(kept->listed) : std::move(listed);
    }
    return Block{block::List{std::move(items), kind, std::move(ids)}};
}

void Builder::list_item(std::vector<Block>& blocks, syntax::Node item, syntax::Node token,
                        const std::vector<syntax::Node>& following, Local item_end, ItemPayload payload) {
    const auto label_field = item.field("label");
    const auto marker_end = label_field ? end_of(*label_field) : end_of(token);
    payload.text = past_indent(text, marker_end);
    std::optional<ItemLabel> label;
    if (const auto bracketed = label_field ? bracket_group(*label_field) : std::nullopt) {
        label = ItemLabel{*bracketed, 2};
    } else {
        label = empty_item_brackets(item, text);
        if (!label) {
            label = split_item_label(item, text);
        }
        if (!label) {
            label = overlaid_item_label(item, text);
        }
        if (label) {
            payload.text = past_indent(text, label->group.end);
        }
    }
    if (label) {
        labelled_item(blocks, item, *label, following, item_end, payload);
        return;
    }
    std::vector<syntax::Node> contents;
    flat(item, 1, contents);
    contents.insert(contents.end(), following.begin(), following.end());
    // An overlay specification, as in \item<2->, belongs to the marker: hidden with it, kept in the file,
    // never typed into.
    const auto overlay = overlay_head(text, end_of(token).value());
    const Local head{static_cast<std::uint32_t>(overlay.options ? end_of(token).value() : overlay.end)};
    payload.text = past_indent(text, head);
    if (contents.empty() || nested_kind(contents.front())) {
        const auto leaf = open(past_indent(text, head), leaf_role::Paragraph{});
        blocks.push_back(Block{block::Paragraph{leaf}});
    }
    body(contents, head, item_end, false, no_style, blocks);
    if (!blocks.empty()) {
        if (const auto* first = std::get_if<block::Paragraph>(&blocks.front().value)) {
            leaves[first->leaf].role = item_role(payload, false);
        }
    }
}

void Builder::labelled_item(std::vector<Block>& out, syntax::Node item, const ItemLabel& label,
                            const std::vector<syntax::Node>& following, Local item_end,
                            const ItemPayload& payload) {
    const auto& brackets = label.group;
    const auto leaf = open(brackets.start, item_role(payload, true));
    const auto registered =
        construct(construct::item_label(), brackets.start, brackets.end, std::nullopt, brackets.content());
    const bool description = payload.kind == 2;
    // The item's own children up to the "]": the label's group, or the pieces the grammar split it into.
    const auto walk_label = [&](Style style) { scoped([&] { walk(item, brackets.content_end, style); }); };
    const bool in_line = !description && leaf_role::label_in_line(local_slice(text, brackets.content()));
    // A term with no text after it yet leaves the caret past the blank that parts them, where that text goes.
    const Local after_blank = past_indent(text, brackets.end);
    const bool no_text =
        after_blank.value() == text.size() || ascii::is_blank_or_break(text[after_blank.value()]);
    const Local term_end = description && no_text ? after_blank : brackets.end;
    if (registered.touched && in_line) {
        // Edited, a label of formulas and commands reads as it is written, not as half its markup.
        push(brackets.content_start, "[", AtomSegment{Role::Begin, registered.index}, mark_style);
        push(brackets.content_end, std::nullopt, TextSegment{}, source_style);
        push(brackets.end, "]", AtomSegment{Role::End, registered.index}, mark_style);
    } else if (registered.touched || (!description && brackets.content_start == brackets.content_end)) {
        // An empty label outside a description shows its brackets, the one place to type a marker into. An
        // empty term is set as nothing, and shows them only with the caret in it.
        push(brackets.content_start, "[", AtomSegment{Role::Begin, registered.index}, mark_style);
        const bool outer = std::exchange(keep_braces, true);
        walk_label(description ? bold : no_style);
        keep_braces = outer;
        push(term_end, "]", AtomSegment{Role::End, registered.index}, mark_style);
    } else if (!description && !in_line) {
        // Hidden, the label leaves the caret no stop before its "[" or inside it: what is typed at the start
        // of the line goes after it, into the item's text, not between \item and its label.
        push(brackets.content_start, "", HiddenSegment{Hide::Prefix, Side{registered.index, Role::Begin}},
             Style{});
        push(brackets.content_end, "", HiddenSegment{Hide::Prefix, std::nullopt}, Style{});
        push(past_indent(text, brackets.end), "",
             HiddenSegment{Hide::Prefix, Side{registered.index, Role::End}}, Style{});
    } else {
        push(brackets.content_start, "", HiddenSegment{Hide::Prefix, Side{registered.index, Role::Begin}},
             Style{});
        // Folded, a term reads as LaTeX sets it, {x} as x; edited, it shows its braces as written.
        in_term = description;
        walk_label(description ? bold : no_style);
        in_term = false;
        // An empty term sets the item's text at the start of its line, with no space before it.
        const bool empty = brackets.content_start == brackets.content_end;
        push(empty ? after_blank : term_end, "",
             HiddenSegment{Hide::Folded, Side{registered.index, Role::End}}, Style{});
    }
    out.push_back(Block{block::Paragraph{leaf}});
    std::vector<syntax::Node> contents;
    flat(item, label.head, contents);
    contents.insert(contents.end(), following.begin(), following.end());
    Local first_block = item_end;
    for (const auto node : contents) {
        if (nested_kind(node)) {
            first_block = start_of(node);
            break;
        }
    }
    bool first = true;
    for_each_paragraph(text, brackets.end, first_block, [&](Local start, Local end) {
        if (first && count_occurrences(local_slice(text, {brackets.end, start}), "\n") <= 1) {
            run(contents, end, no_style);
        }
        first = false;
    });
    body(contents, cursor, item_end, false, no_style, out);
}

}  // namespace quorbin::latex::projection::project
