/*
 * Implements the tree of blocks: comparing, copying and the questions asked of a whole subtree.
 * The recursive methods reach nested blocks through children(), and the text a block holds itself
 * through for_each_paragraph(), so a new kind of block has to fit both. A code block also owns a
 * shared state that is replaced, not changed, when it must part from its copies.
 */
#include "tamsi/base/text/model/block.h"

#include "support/overloaded.h"
#include "support/strings.h"

#include <algorithm>

namespace quorbin::tamsi::base::text {

// Defaulted here because comparing the children needs BlockNode complete, which it is not yet
// where the header declares these structs.
bool Container::operator==(const Container&) const = default;
bool Blockquote::operator==(const Blockquote&) const = default;
bool Surface::operator==(const Surface&) const = default;
bool ListBlock::operator==(const ListBlock&) const = default;
bool ListItem::operator==(const ListItem&) const = default;
bool BlockNode::operator==(const BlockNode&) const = default;

CodeBlock::CodeBlock(SharedString code, std::optional<SharedString> language, std::optional<Span> source)
    : lang(std::move(language)), span(source), code_(std::move(code)) {
    renew_state();
}

// The fresh state comes first. Without it the key would be written into the state that earlier
// copies still point to.
CodeBlock CodeBlock::with_leaf_key(LeafKey key) && {
    renew_state();
    state_->leaf_key = key;
    return std::move(*this);
}

void CodeBlock::renew_state() {
    state_ = std::make_shared<InlineState>();
    state_->text = code_;
}

// The widest row decides, with spans counted: cells of colspan 2 and 1 make 3 columns, even if the
// next row has only two cells. No rows give 0.
size_t Table::column_count() const {
    size_t most = 0;
    for (const auto& row : rows) {
        size_t count = 0;
        for (const auto& cell : row)
            count += cell.columns();
        most = std::max(most, count);
    }
    return most;
}

BlockNode::BlockNode() = default;
BlockNode::BlockNode(const BlockNode&) = default;
BlockNode::BlockNode(BlockNode&&) noexcept = default;
BlockNode& BlockNode::operator=(const BlockNode&) = default;
BlockNode& BlockNode::operator=(BlockNode&&) noexcept = default;
BlockNode::~BlockNode() = default;

// A custom block keeps its span in its node. Any other kind must have a `span` member, or this
// does not compile.
std::optional<Span> BlockNode::span() const {
    return match(
        kind, [](const CustomBlock& block) { return block.node.span; },
        [](const auto& block) { return block.span; });
}

// Any kind with a member called `children` is picked up at compile time. The result is a view into
// this block, so it must not outlive the block or a change to that list.
std::span<const BlockNode> BlockNode::children() const {
    return match(kind, [](const auto& block) -> std::span<const BlockNode> {
        if constexpr (requires { block.children; })
            return block.children;
        else
            return {};
    });
}

void BlockNode::walk(FunctionRef<void(const BlockNode&)> visit) const {
    visit(*this);
    for (const auto& child : children())
        child.walk(visit);
}

void BlockNode::for_each_paragraph(FunctionRef<void(const Paragraph&)> visit) const {
    if (const auto* paragraph = as<Paragraph>()) {
        visit(*paragraph);
    } else if (const auto* heading = as<Heading>()) {
        visit(heading->content);
    } else if (const auto* table = as<Table>()) {
        for (const auto& row : table->rows) {
            for (const auto& cell : row)
                visit(cell.content);
        }
    }
}

std::optional<bidi::Direction> BlockNode::direction() const {
    // Most blocks of a list's items are a paragraph alone.
    if (const auto* paragraph = as<Paragraph>())
        return paragraph->direction();
    std::optional<bidi::Direction> found;
    for_each_paragraph([&](const Paragraph& paragraph) {
        // The visit cannot be stopped early, so paragraphs after the first with a direction are
        // passed over here.
        if (!found)
            found = paragraph.direction();
    });
    if (const auto* code = as<CodeBlock>())
        found = bidi::first_strong_direction(code->code().view());
    for (const BlockNode& child : children()) {
        if (found)
            break;
        found = child.direction();
    }
    return found;
}

bool BlockNode::draws_nothing() const {
    if (const auto* paragraph = as<Paragraph>())
        return !paragraph->has_objects() && is_blank(paragraph->text());
    // An empty container draws nothing, since all_of holds for an empty range. Other blocks with
    // children, such as an empty quote, still count as drawn.
    return is<Container>() ? std::ranges::all_of(children(), &BlockNode::draws_nothing) : is_invisible();
}

BlockNode BlockNode::compact() && {
    auto* container = as<Container>();
    // An indent or alignment affects what is inside, so such a container stays. Two plain
    // containers around one paragraph both go, and their spans with them.
    if (container && !container->indent && !container->align && container->children.size() == 1)
        return std::move(container->children.front()).compact();
    return std::move(*this);
}

}  // namespace quorbin::tamsi::base::text
