#pragma once

#include "platform/element/image_source.h"
#include "platform/element/scroll_handle.h"
#include "platform/layout/layout_direction.h"
#include "tamsi/base/text/inline/ranged.h"
#include "tamsi/base/text/link.h"
#include "tamsi/base/text/model/extensions.h"
#include "tamsi/base/text/model/style.h"
#include "tamsi/base/text/model/text_leaf.h"
#include "tamsi/base/text/reveal_at.h"

#include <cstddef>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace quorbin::tamsi::base::text {

struct Link {
    SharedString url;
    std::optional<SharedString> title;
};

/// What a click on the check box of a task asks for. The box changes when its source does.
struct TaskToggle {
    Span span;
    Span checkbox_span;
    bool checked = false;
};

/// What a code block is coloured with.
struct CodeBlockColours {
    std::vector<Highlight> highlights;
    /// Those of the block's text before an edit, moved along with it while the text is parsed again. The
    /// block asks again once `code_block_colours_settled` tells that a parse has landed.
    bool provisional = false;
};

/// Its results are cached for as long as it is the same object, and settled.
using CodeBlockHighlighter = std::shared_ptr<const std::function<CodeBlockColours(const CodeBlock&)>>;

/// Counts the parses of code blocks that landed after their blocks were shown with provisional colours. Main
/// thread.
std::uint64_t code_block_colours_generation();
/// A parse of a code block has landed: the blocks with provisional colours ask again when next drawn.
void code_block_colours_settled();

class BlockNode;
struct BlockRenderOptions;
struct ListBlock;
struct NodeContext;
struct Table;
struct TableCell;
struct TableRowPlan;

/// Where a block of a list's item stands among the blocks that `render_list` hands to `item_block`: its place
/// follows from the list alone, so that it is the same whether or not the items around it are drawn.
struct ItemBlockPlace {
    /// The list being drawn.
    const ListBlock* list = nullptr;
    /// How many shown blocks the list's items before its own have, plus its place among its item's shown
    /// blocks.
    std::size_t slot = 0;
    /// How many shown blocks the list's items have in all.
    std::size_t slots = 0;
};

/// The parts of a list's drawing that an owner that keeps the drawings of its items' blocks wants built, in
/// pixels from the list's top: those that are shown, with some room about them. The items wholly outside
/// them may be left out, each run of them standing as one box of their heights.
struct ItemBand {
    float from = 0;
    float to = 0;
    /// Another part, about the caret, if any.
    std::optional<std::pair<float, float>> also;

    bool operator==(const ItemBand&) const = default;
};

/// An item of a run that `RenderHooks::kept_run` draws as one: where its block stands, and the room above it.
struct RunItem {
    const ListItem* item = nullptr;
    ItemBlockPlace first;
    float gap = 0;
};

/// How the rows of a run's items are drawn around their blocks, beside their markers' room left blank.
struct RunRows {
    /// The markers' room, and the room of an em that a closing mark may take past the column's end.
    float room = 0;
    float body = 0;

    bool operator==(const RunRows&) const = default;
};

/// Lists of more items than this are built in part where `RenderHooks::item_band` asks.
inline constexpr std::size_t banded_list = 64;
/// Tables of more rows than this are built in part where `RenderHooks::table_band` asks.
inline constexpr std::size_t banded_table = 64;

/// The last drawing of a row of a table, for `RenderHooks::kept_table_row`.
struct KeptTableRow {
    /// What it was drawn with, the owner's, for the call.
    const TableRowPlan* plan = nullptr;
    /// The row's width and height as then laid out.
    float width = 0;
    float height = 0;
};

/// How an owner takes part in drawing. Each may be empty.
struct RenderHooks {
    /// Gives what a link should lead to; nothing makes it plain text.
    std::function<std::optional<Link>(const Link&)> resolve_link;
    LinkClickHandler on_link_click;
    std::function<ImageSource(const SharedString& url)> image_resolver;
    std::function<Element(const CodeBlock&, Context&)> code_block_actions;
    CodeBlockHighlighter code_block_highlighter;
    std::function<Element(const TableData&, Context&)> table_actions;
    /// The sideways scroll of a table that scrolls inside its frame, kept by an owner that draws the same
    /// table now in one drawing and now in another, as an editor does with the row that holds the caret;
    /// nothing leaves it to the drawing, which forgets it with that drawing.
    std::function<std::optional<ScrollHandle>(const Table&)> table_scroll;
    Handler<TaskToggle> on_task_toggle;
    /// Draws a block of a list's item in place of `render_block`, as an editor that keeps each block's last
    /// drawing does, so that a key in one item leaves the others' drawings as they were. The place tells the
    /// block apart from the list's others; it is not part of the options, which an Enter in an item before it
    /// leaves as they were.
    std::function<Element(const BlockNode&, const BlockRenderOptions&, ItemBlockPlace, const NodeContext&,
                          Context&)>
        item_block;
    /// For a list whose items' blocks `item_block` draws: the parts of it to build; nothing builds every
    /// item.
    std::function<std::optional<ItemBand>(const ListBlock&, const NodeContext&)> item_band;
    /// For an item of such a list, whose blocks stand at `first` on, drawn as it was drawn last, as the first
    /// of them with `options` and the markers' room `room` wide: its height as then laid out, without the
    /// room above it. Its blocks then keep their drawings, whether the item is built or stands as part of a
    /// box. Nothing where it must be built: it changed since, was never laid out so, or holds the caret.
    std::function<std::optional<float>(const ListItem&, ItemBlockPlace first,
                                       const BlockRenderOptions& options, float room, const NodeContext&,
                                       Context&)>
        kept_item;
    /// The box of a built item of such a list, `gap` the room above it, which learns the item's height as
    /// laid out for `kept_item`.
    std::function<Element(Element, const ListItem&, ItemBlockPlace first, float gap, float room,
                          const NodeContext&)>
        measured_item;
    /// For a run of built items of such a list that `kept_item` kept, each of one block drawn after its
    /// marker that alone sets the item's height: the rows that `run_row` makes of their blocks, `height` in
    /// all, drawn as one drawing that the next frame copies whole while the run holds the same items drawn
    /// alike, wherever it stands. Their markers are not in it, so that a run moved past a new item is copied
    /// while its numbers change. Nothing where one of them must be drawn otherwise.
    std::function<std::optional<Element>(std::span<const RunItem>, const RunRows&, float height,
                                         const NodeContext&, Context&)>
        kept_run;
    /// Draws a row of a table in place of `render_table_row`, as an editor that keeps each row's last drawing
    /// does, so that a key in one cell of a long table leaves the other rows' drawings as they were. The
    /// cells lie in the table being drawn.
    std::function<Element(const std::vector<TableCell>&, const TableRowPlan&, const NodeContext&, Context&)>
        table_row;
    /// Asked first of each table whose rows `table_row` draws, before any of them: the parts of it to build,
    /// in pixels from the table's top, where it is long; nothing builds every row.
    std::function<std::optional<ItemBand>(const Table&, const NodeContext&)> table_band;
    /// For a row of such a table, where a band is built: its last drawing, where that drew the same cells as
    /// `plan` draws them but for the table's columns, at the width the row has now, and the row does not hold
    /// the caret. Where its cells lie on one line both in that drawing and in the present columns, the row
    /// stands unbuilt in a box of that height, and keeps its drawing.
    std::function<std::optional<KeptTableRow>(const std::vector<TableCell>&, const TableRowPlan&,
                                              const NodeContext&)>
        kept_table_row;
};

using RangeHighlightFrame = ByLeaf<ColorRanges>;
/// From 1, where nothing shows yet, to 0.
using StreamFadeFrame = ByLeaf<RangedList<float>>;

class BlockNode;
class Paragraph;

/// What decides the side at which a block starts: where its lines are aligned, and where a list's markers
/// and a quote's rule stand.
enum class BlockDirection : std::uint8_t {
    /// The direction of the user's language, as in the rest of the window.
    Language,
    /// That of each block's own text, by its first letter, as a document wants: a paragraph in English
    /// stands at the left and one in Hebrew at the right, whatever the user's language.
    OwnText,
};

/// What drawing needs besides the nodes. Main thread only.
struct NodeContext : RenderHooks {
    SharedStyle style = TextViewStyle::standard();
    SharedExtensions extensions = MarkdownExtensions::none();
    BlockDirection block_direction = BlockDirection::Language;
    /// The size of body text in pixels; at 0, that of the surrounding text.
    float text_size = 0;

    // Each of these may be null.
    std::shared_ptr<const LinkDefinitions> link_definitions;
    std::shared_ptr<const StreamFadeFrame> fade_frame;
    std::shared_ptr<const RangeHighlightFrame> range_highlights;

    std::optional<std::pair<TextLeafKey, RevealAt>> reveal;

    /// An editor's text colours, and the text that its input method is composing, in the offsets of its
    /// leaves.
    std::unordered_map<LeafKey, ColorRanges> host_foreground_highlights;
    std::unordered_map<LeafKey, Range> host_marked_highlights;

    /// With the application's default style and highlighter.
    static NodeContext from_app();

    /// The direction in which `block` is laid out; `around` is that of the block it lies in.
    LayoutDirection direction_of(const BlockNode& block, LayoutDirection around) const;
    LayoutDirection direction_of(const Paragraph& paragraph, LayoutDirection around) const;
    /// That of the first of `blocks` that has letters.
    LayoutDirection direction_of(std::span<const BlockNode> blocks, LayoutDirection around) const;
    LayoutDirection direction_of(std::string_view text, LayoutDirection around) const;

    /// Where `written` leads, after its definition and `resolve_link` have had their say.
    std::optional<LinkMark> link(const LinkMark& written) const;
    /// The share of `reveal` that falls in `range` of a leaf, counted from the start of that range.
    std::optional<RevealAt> reveal_at(std::optional<TextLeafKey> key, Range range) const;
};

/// An application global: what text views and editors use where they are given nothing else.
struct TextViewDefaults {
    /// If null, one made from the theme.
    SharedStyle style;
    CodeBlockHighlighter code_block_highlighter;
    /// Whether a view adapts the style to the colour of the text around it.
    bool follow_text_color = false;

    /// The installed ones, with a style in any case.
    static TextViewDefaults current();
    void install() &&;
};

}  // namespace quorbin::tamsi::base::text
