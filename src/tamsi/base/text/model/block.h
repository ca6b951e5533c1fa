#pragma once

#include "platform/text/text_style.h"
#include "support/function_ref.h"
#include "tamsi/base/text/model/paragraph.h"

#include <cstdint>
#include <span>
#include <variant>

namespace quorbin::tamsi::base::text {

class BlockNode;
using Blocks = std::vector<BlockNode>;

struct Heading {
    Paragraph content;
    /// From 1 to 6.
    int level = 1;
    std::optional<Span> span;

    bool operator==(const Heading&) const = default;
};

/// Groups blocks and adds no spacing of its own.
struct Container {
    Blocks children;
    bool indent = false;
    std::optional<TextAlign> align;
    std::optional<Span> span;

    bool operator==(const Container&) const;
};

struct Blockquote {
    Blocks children;
    std::optional<Span> span;

    bool operator==(const Blockquote&) const;
};

/// A call-out, in the box that the extensions have under `name`.
struct Surface {
    Blocks children;
    SharedString name;
    std::optional<Span> span;

    bool operator==(const Surface&) const;
};

struct ListBlock {
    /// Only `ListItem`s are drawn.
    Blocks children;
    bool ordered = false;
    std::optional<std::uint32_t> start;
    std::optional<Span> span;

    bool operator==(const ListBlock&) const;
};

/// What tells an item from any other, given by the one who built it; 0 for nothing.
struct ItemStamp {
    std::uint64_t value = 0;
};

struct ListItem {
    Blocks children;
    /// An item of a later build that shows what one of an earlier build showed keeps its stamp, so that a
    /// drawing of it is known to be of the same item without comparing them.
    Uncompared<ItemStamp> stamp;
    /// Shown in place of the bullet or number.
    std::optional<SharedString> marker;
    /// Whether `marker` is a label written for the item, which may be as wide as any text, rather than its
    /// bullet or number.
    bool marker_is_label = false;
    /// Where the item draws its own label at the start of its first paragraph, in place of a marker: how many
    /// of that paragraph's inline nodes the label is. It stands in the marker's column.
    size_t label_nodes = 0;
    /// Whether blank lines separate its blocks in the source.
    bool spread = false;
    /// Set for a task.
    std::optional<bool> checked;
    /// Of the task's "[ ]" or "[x]".
    std::optional<Span> checkbox_span;
    std::optional<Span> span;

    bool operator==(const ListItem&) const;
};

struct CachedCodeBlockHighlights;

class CodeBlock {
public:
    explicit CodeBlock(SharedString code, std::optional<SharedString> language = {},
                       std::optional<Span> source = {});

    std::optional<SharedString> lang;
    /// What follows the language on the opening fence.
    std::optional<SharedString> meta;
    std::optional<Span> span;
    Uncompared<SourceSegments> segments;
    mutable RenderCache<CachedCodeBlockHighlights> highlights;

    const SharedString& code() const { return code_; }
    const SharedInlineState& state() const { return state_; }
    /// The result no longer shares its selection with earlier copies.
    CodeBlock with_leaf_key(LeafKey key) &&;

    bool operator==(const CodeBlock&) const = default;

private:
    void renew_state();

    SharedString code_;
    Uncompared<SharedInlineState> state_;
};

enum class BlockSelection : std::uint8_t {
    None,
    /// The selection meets the block, but does not take it in.
    Touched,
    Selected,
};

struct CustomBlock {
    MarkdownNode node;
    Uncompared<std::shared_ptr<BlockSelection>> selection = std::make_shared<BlockSelection>();

    bool is_selected() const { return *selection == BlockSelection::Selected; }
    bool operator==(const CustomBlock&) const = default;
};

enum class ColumnAlign : std::uint8_t { None, Left, Center, Right };

struct TableCell {
    Paragraph content;
    size_t colspan = 1;
    std::optional<Length> width;
    /// Its own alignment, over its column's.
    std::optional<ColumnAlign> align;

    size_t columns() const { return std::max<size_t>(colspan, 1); }
    bool operator==(const TableCell&) const = default;
};

using TableRow = std::vector<TableCell>;

struct TableData;
struct TableColumnWidths;

struct Table {
    /// The first is the head.
    std::vector<TableRow> rows;
    /// May be fewer than the columns.
    std::vector<ColumnAlign> aligns;
    std::optional<Span> span;
    mutable RenderCache<TableData> data_cache;
    mutable RenderCache<TableColumnWidths> widths_cache;

    ColumnAlign align(size_t column) const {
        return column < aligns.size() ? aligns[column] : ColumnAlign::None;
    }
    /// For a cell that starts at `column`; null where the row is too short.
    ColumnAlign cell_align(const TableCell* cell, size_t column) const {
        return cell && cell->align ? *cell->align : align(column);
    }
    size_t column_count() const;
    bool operator==(const Table&) const = default;
};

struct ThematicBreak {
    std::optional<Span> span;

    bool operator==(const ThematicBreak&) const = default;
};

/// A link reference definition. It draws nothing.
struct Definition {
    SharedString identifier;
    SharedString url;
    std::optional<SharedString> title;
    std::optional<Span> span;

    bool operator==(const Definition&) const = default;
};

struct EmptyBlock {
    std::optional<Span> span;

    bool operator==(const EmptyBlock&) const = default;
};

/// One block of a document. It converts from each kind: `BlockNode node = Heading{paragraph, 2}`.
class BlockNode {
public:
    using Kind = std::variant<EmptyBlock, Paragraph, Heading, Container, Blockquote, Surface, ListBlock,
                              ListItem, CodeBlock, CustomBlock, Table, ThematicBreak, Definition>;

    BlockNode();
    template <typename T>
        requires(!std::same_as<T, BlockNode> && !std::same_as<T, Blocks> && std::constructible_from<Kind, T>)
    BlockNode(T block) : kind(std::move(block)) {}
    BlockNode(const BlockNode&);
    BlockNode(BlockNode&&) noexcept;
    BlockNode& operator=(const BlockNode&);
    BlockNode& operator=(BlockNode&&) noexcept;
    ~BlockNode();

    Kind kind;

    template <typename T, typename Self>
    auto* as(this Self& self) {
        return std::get_if<T>(&self.kind);
    }
    template <typename T>
    bool is() const {
        return std::holds_alternative<T>(kind);
    }

    std::optional<Span> span() const;
    std::span<const BlockNode> children() const;
    /// Calls `visit` for this block and all below it, in reading order.
    void walk(FunctionRef<void(const BlockNode&)> visit) const;
    /// Calls `visit` for this block's own paragraphs: its text or its cells, not those of its children.
    void for_each_paragraph(FunctionRef<void(const Paragraph&)> visit) const;
    /// That of the first letter of its text in reading order, its children's included.
    std::optional<bidi::Direction> direction() const;

    /// Whether it is of a kind that never shows, and so plays no part in the spacing of its neighbours.
    bool is_invisible() const { return is<Definition>() || is<EmptyBlock>(); }
    /// Also true of blank paragraphs, and of containers with nothing else.
    bool draws_nothing() const;
    /// Without the plain containers around it that hold nothing else.
    BlockNode compact() &&;

    /// Selections, leaf keys and caches are not compared.
    bool operator==(const BlockNode&) const;
};

}  // namespace quorbin::tamsi::base::text
