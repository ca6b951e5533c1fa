#include "latex/projection/project/builder.h"
#include "support/ascii.h"
#include "support/range.h"
#include "support/scope_exit.h"
#include "support/strings.h"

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

Structured Builder::list_environment(syntax::Node node, const Construct& construct, bool outside_item) {
    std::vector<syntax::Node> children;
    flat(node, 0, children);
    if (children.size() < 3 || children[1].kind() != "enum_item") {
        return Refusal{};
    }
    const auto environment = matched_env(children.front(), children.back(), text);
    if (!environment || environment->options) {
        return Refusal{};
    }
    const auto list = this->environment(construct, children.front(), children.back());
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
    std::vector<std::vector<Block>> items;
    std::vector<std::uint64_t> ids;
    for (std::size_t i = 1; i + 1 < children.size(); ++i) {
        const auto item = children[i];
        if (item.kind() != "enum_item") {
            continue;
        }
        std::size_t next = i + 1;
        while (next + 1 < children.size() && children[next].kind() != "enum_item") {
            ++next;
        }
        const Local item_end = start_of(children[next]);
        const auto token = item.child(0);
        if (!token || token->kind() != "\\item") {
            return Refusal{};
        }
        std::vector<Block> blocks;
        ids.push_back(item_blocks({start_of(item), item_end}, blocks, [&] {
            const std::vector<syntax::Node> following(children.begin() + static_cast<std::ptrdiff_t>(i + 1),
                                                      children.begin() + static_cast<std::ptrdiff_t>(next));
            list_item(blocks, item, *token, following, item_end,
                      ItemPayload{list, start_of(item), {}, depth, kind, !outside_item});
        }));
        items.push_back(std::move(blocks));
        i = next - 1;
    }
    if (!items.empty() && items.back().size() == 1) {
        if (const auto* only = std::get_if<block::Paragraph>(&items.back().front().value)) {
            if (auto* role = std::get_if<leaf_role::Item>(&leaves[only->leaf].role)) {
                role->last = items.size() == 1 ? 2 : 1;
            }
        }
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
