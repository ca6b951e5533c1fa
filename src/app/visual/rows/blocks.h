#pragma once

#include "app/visual/rows/built.h"
#include "platform/element/element.h"
#include "platform/text/text_style.h"
#include "support/function_ref.h"
#include "tamsi/base/text/inline/leaf_geometry.h"
#include "tamsi/base/text/render/block.h"
#include "tamsi/base/text/render/node_context.h"
#include "tamsi/base/text/render/table_row.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

// The last drawings of one row's blocks. A row built again, as the one that holds the caret is at every key,
// lays out and paints again only the blocks that differ from those it drew in the frame before: a key typed
// in one formula of a long proof draws that formula again and takes the proof's other blocks as they were.
namespace quorbin::application::visual::rows {

/// What the blocks of a row are drawn with besides their own nodes and colours.
struct BlockSurroundings {
    float text_size = 0;
    float width = 0;
    float rem = 0;
    float scale = 1;
    TextStyle text_style;
    tamsi::base::text::SharedStyle style;
    tamsi::base::text::CodeBlockHighlighter highlighter;
    tamsi::base::text::SharedExtensions extensions;

    bool operator==(const BlockSurroundings&) const = default;
};

/// One block's last drawing.
struct BlockDrawing;
/// What a block is drawn from.
struct BlockLook;
/// The last drawings of the rows of the tables that a block draws.
struct TableRowDrawings;
/// What the one who draws a view keeps of its last frame.
struct LastDrawing;
/// What a list's item was drawn with.
struct ItemRecord;
/// What a block being drawn anew lends to the drawings inside it.
struct Inside;

class BlockDrawings {
public:
    BlockDrawings();
    ~BlockDrawings();
    BlockDrawings(BlockDrawings&&) noexcept;
    BlockDrawings& operator=(BlockDrawings&&) noexcept;

    /// Block `index` of the row, drawn as `render_with_id` draws `node` with `id` at `position`, in a box as
    /// wide as its parent: its last drawing when it and all it is drawn with are as in the frame before.
    /// `node` is kept, not copied, for the next frame to compare with: it must not change once given.
    /// `backgrounds` are the row's; the block takes those of its own leaves. A `stamp` other than 0 is the
    /// node's (`item::Callout::stamps`): a node of the last drawing's stamp is taken to be its node,
    /// uncompared.
    Element render(std::uint32_t index, ElementId id, std::shared_ptr<const BlockNode> node,
                   tamsi::base::text::FlowPosition position,
                   const std::shared_ptr<const tamsi::base::text::NodeContext>& nodes,
                   const tamsi::base::text::LeafColorRanges& backgrounds, const BlockSurroundings& around,
                   Context& context, std::uint64_t stamp = 0);
    /// A block of a list's item, for `NodeContext::item_block`: while a block of a row is drawn anew, drawn
    /// through the drawings of that block's items, which take their last drawing when it and all it is drawn
    /// with are as in the frame before; elsewhere as `render_block` draws it.
    static Element item_block(const BlockNode& node, const tamsi::base::text::BlockRenderOptions& options,
                              tamsi::base::text::ItemBlockPlace place,
                              const tamsi::base::text::NodeContext& nodes, Context& context);
    /// For `NodeContext::item_band`: while a long list that is a block of the row is drawn anew, the parts of
    /// it that `set_band` asks to be built.
    static std::optional<tamsi::base::text::ItemBand> item_band(const tamsi::base::text::ListBlock& list,
                                                                const tamsi::base::text::NodeContext& nodes);
    /// For `NodeContext::kept_item`: while a block of a row is drawn anew, the height of an item of a list in
    /// it whose blocks' drawings still show it, laid out as it would be now and not holding the caret; those
    /// drawings then stand at its blocks' places.
    static std::optional<float> kept_item(const tamsi::base::text::ListItem& item,
                                          tamsi::base::text::ItemBlockPlace first,
                                          const tamsi::base::text::BlockRenderOptions& options, float room,
                                          const tamsi::base::text::NodeContext& nodes, Context& context);
    /// For `NodeContext::kept_run`: while a block of a row is drawn anew, a run of items of a list in it that
    /// `kept_item` kept, each drawn in its block's last drawing, as one drawing; their blocks then count as
    /// drawn where the run puts them.
    static std::optional<Element> kept_run(std::span<const tamsi::base::text::RunItem> items,
                                           const tamsi::base::text::RunRows& rows, float height,
                                           const tamsi::base::text::NodeContext& nodes, Context& context);
    /// For `NodeContext::measured_item`: the box of an item built, which learns its height for `kept_item`.
    static Element measured_item(Element box, const tamsi::base::text::ListItem& item,
                                 tamsi::base::text::ItemBlockPlace first, float gap, float room,
                                 const tamsi::base::text::NodeContext& nodes);
    /// The parts of the row to build of a long list or table that is one of its blocks, in pixels from the
    /// top of the row's blocks, and the leaf of the caret, whose item or row is built wherever it lies;
    /// nothing builds every item. `row` is the row's last drawing, whose blocks start `room` below its top.
    void set_band(std::optional<tamsi::base::text::ItemBand> band, std::optional<LeafKey> caret,
                  std::shared_ptr<const LastDrawing> row = nullptr, float room = 0);
    /// The caret's leaf that the row was last drawn with.
    std::optional<LeafKey> caret() const { return caret_; }
    /// Where these are the drawings of the blocks of a list's items, the list drawn anew as `owner` with `id`
    /// but for what `pairs` of its blocks hold: those blocks that draw otherwise now are drawn again in the
    /// places of their last drawings, the others taken as they were. False, and nothing done, where one of
    /// them was not drawn just before, or would take another height.
    bool redraw_in_place(std::span<const tamsi::base::text::ItemBlockPair> pairs,
                         const std::shared_ptr<const BlockNode>& owner, ElementId id,
                         const std::shared_ptr<const tamsi::base::text::NodeContext>& nodes,
                         const tamsi::base::text::LeafColorRanges& backgrounds,
                         const BlockSurroundings& around, Context& context);
    /// Whether every block's last drawing, and those of the blocks of list items inside it, kept its height.
    bool all_measured() const;
    /// In `frame`, the row's last drawing, with its blocks' inside it, is taken again whole: a block drawn
    /// before a run of such frames, or in one of them, counts as drawn through the run. Frames that copied
    /// the drawing around the row unchanged since the last of them belong to the run.
    void taken_whole(std::uint64_t frame, const Context& context);
    /// The blocks are drawn anew from the first, in order, with `around`, for leaves of which those after the
    /// edit stand `moved` places on from where they stood: a block that draws what the last drawing of
    /// another block drew, but for leaves that many places on, takes that drawing, as the items after an
    /// Enter do. Until `keep`.
    void begin(LeafKey moved, const BlockSurroundings& around);
    /// Forgets the blocks from `count` on, once a row has drawn `count` of them.
    void keep(std::size_t count);
    /// How many blocks have been laid out and painted anew since the first.
    std::size_t drawn() const { return drawn_; }
    /// How many blocks' nodes have been compared with their last drawing's since the first.
    std::size_t compared() const { return compared_; }
    /// How many blocks of lists' items inside the row's blocks have been laid out and painted anew since the
    /// first.
    std::size_t item_blocks_drawn() const { return *items_drawn_; }
    /// How many times the views of those blocks have made their elements since the first, to be laid out
    /// and painted, at most once a frame each: those drawn anew, and those taken as drawn whose last drawing
    /// could not be copied, as one that an edit above it moved to where the view's edge cuts it.
    std::size_t item_blocks_rendered() const { return *items_rendered_; }
    /// A row of a table, for `NodeContext::table_row`: while a block of a row is drawn anew, drawn through
    /// that block's drawings of its tables' rows, each taken again when its cells and all it is drawn with
    /// are as in the frame before; elsewhere as `render_table_row` draws it.
    static Element table_row(const tamsi::base::text::TableRow& cells,
                             const tamsi::base::text::TableRowPlan& plan,
                             const tamsi::base::text::NodeContext& nodes, Context& context);
    /// For `NodeContext::table_band`: while a block of a row is drawn anew, each table it draws begins its
    /// rows here; the band asked for the block's long table, where it has one.
    static std::optional<tamsi::base::text::ItemBand> table_band(const tamsi::base::text::Table& table,
                                                                 const tamsi::base::text::NodeContext& nodes);
    /// For `NodeContext::kept_table_row`: the last drawing of a row of that table, where it draws the same
    /// cells in all but the columns, with the same surroundings, and does not hold the caret.
    static std::optional<tamsi::base::text::KeptTableRow>
    kept_table_row(const tamsi::base::text::TableRow& cells, const tamsi::base::text::TableRowPlan& plan,
                   const tamsi::base::text::NodeContext& nodes);
    /// `draw`, which draws `node`, a block of the row drawn in the row's own drawing, as a figure's table is,
    /// with the rows of its tables drawn through drawings kept at `index` among such blocks.
    Element with_table_rows(std::uint32_t index, std::shared_ptr<const BlockNode> node,
                            const std::shared_ptr<const tamsi::base::text::NodeContext>& nodes,
                            const tamsi::base::text::LeafColorRanges& backgrounds,
                            const BlockSurroundings& around, FunctionRef<Element()> draw);
    /// How many rows of tables have been laid out and painted anew through `table_row`, in all rows, since
    /// the program started. Main thread.
    static std::size_t table_rows_drawn();

private:
    /// As `render`; with `options`, the block lies in a list's item and is drawn with them.
    Element draw(std::uint32_t index, ElementId id, std::shared_ptr<const BlockNode> node,
                 tamsi::base::text::FlowPosition position,
                 std::optional<tamsi::base::text::BlockRenderOptions> options,
                 const std::shared_ptr<const tamsi::base::text::NodeContext>& nodes,
                 const tamsi::base::text::LeafColorRanges& backgrounds, const BlockSurroundings& around,
                 Context& context, std::uint64_t stamp);

    struct InPlace;
    /// Finds, for `redraw_in_place`, which blocks are taken as they were and which are drawn again, those of
    /// the lists inside items too, and adds them to `plan`; false where one of them was not drawn just
    /// before.
    bool plan_in_place(std::span<const tamsi::base::text::ItemBlockPair> pairs,
                       const std::shared_ptr<const BlockNode>& owner, ElementId id,
                       const std::shared_ptr<const tamsi::base::text::NodeContext>& nodes,
                       const tamsi::base::text::LeafColorRanges& backgrounds, const BlockSurroundings& around,
                       Context& context, InPlace& plan);

    /// As `draw`, while the blocks are drawn anew in order: a block's last drawing is the one at its place,
    /// or, past an edit that moved leaves, the one that drew its leaves where they stood.
    Element draw_in_order(std::shared_ptr<BlockDrawing>& slot, std::uint32_t index, ElementId id,
                          std::shared_ptr<const BlockNode> node, tamsi::base::text::FlowPosition position,
                          const std::optional<tamsi::base::text::BlockRenderOptions>& options,
                          const std::shared_ptr<const tamsi::base::text::NodeContext>& nodes,
                          const tamsi::base::text::LeafColorRanges& backgrounds,
                          const BlockSurroundings& around, Context& context);
    /// `drawn` laid out and painted anew as `look`, a list whose leaves after the edit stand `moved` places
    /// on from where they stood.
    Element draw_anew(const std::shared_ptr<BlockDrawing>& drawn, BlockLook look,
                      const std::shared_ptr<const tamsi::base::text::NodeContext>& nodes, LeafKey moved,
                      std::uint64_t stamp);

    /// `drawn`, taken where its leaves stand `moved` places on: its look and where its leaves lay, under
    /// their present keys.
    static void move_leaves(BlockDrawing& drawn, LeafKey moved);
    /// These being the drawings of the blocks of the items of `list`, a list equal to the one they were drawn
    /// in, taken where its leaves stand `moved` places on: each, and those inside it, moved so, drawn now
    /// with `nodes` and holding its block of `list`.
    void move_leaves(const std::shared_ptr<const BlockNode>& list, LeafKey moved,
                     const std::shared_ptr<const tamsi::base::text::NodeContext>& nodes);
    /// Whether the last drawing of `node`, a block of a list's item at `index` that `keep_item` kept, would
    /// be taken again as it stands, as `draw` takes it where `item_block` asks for it, with what `here` draws
    /// the blocks with.
    bool takes_as_kept(std::size_t index, const BlockNode& node, const Inside& here,
                       const Context& context) const;
    /// Whether no block has been drawn.
    bool empty() const;
    /// Whether, as the drawings inside the drawing of `owner`, these can be moved with it (`move_leaves`):
    /// none was drawn, or they are those of the items of a list, and so are those inside each of them.
    bool moves_with(const BlockNode& owner) const;

    /// Whether a block whose last drawing is `last` was drawn in the frame before `frame`, itself or inside
    /// its row's drawing taken again, or is shown as then by the drawing around it, copied since.
    bool drawn_before(std::uint64_t last, std::uint64_t frame, const Context& context) const;

    /// As `kept_item`, for the item whose blocks are those from `index` on, `shown` of them, in the block
    /// `owner`, while the caret stands in leaf `caret`.
    std::optional<float> keep_item(const tamsi::base::text::ListItem& item, std::size_t index,
                                   std::size_t shown, const tamsi::base::text::BlockRenderOptions& options,
                                   float room, const std::shared_ptr<const BlockNode>& owner,
                                   const std::shared_ptr<const tamsi::base::text::NodeContext>& nodes,
                                   std::optional<LeafKey> caret);

    std::vector<std::shared_ptr<BlockDrawing>> blocks_;
    /// Of the row's: what `set_band` gave.
    std::optional<tamsi::base::text::ItemBand> band_;
    std::optional<LeafKey> caret_;
    /// The row's record holds these drawings.
    std::weak_ptr<const LastDrawing> row_;
    float room_ = 0;
    /// While the blocks are drawn anew in order: the place in `last_` of each item's first block, by the
    /// item's stamp, made when first asked for. Its room is kept from key to key, as a long list's items
    /// have one each.
    std::vector<std::pair<std::uint64_t, std::size_t>> stamps_;
    bool stamps_made_ = false;
    /// Of the items whose first blocks' drawings are at those places of `blocks_`, what they were drawn
    /// with; while the blocks are drawn anew in order, those of `last_`.
    std::vector<ItemRecord> items_;
    std::vector<ItemRecord> last_items_;
    /// What the blocks were drawn with when they were last drawn anew in order, and whether they are drawn
    /// with the same now: every drawing kept then was drawn with it, or found to be drawn alike.
    BlockSurroundings around_;
    bool same_around_ = false;
    /// The blocks shown of the item that `keep_item` keeps, in a room kept from item to item.
    std::vector<const BlockNode*> item_blocks_;
    /// While the blocks are drawn anew in order, their last drawings, each until a block takes it.
    std::vector<std::shared_ptr<BlockDrawing>> last_;
    /// Of `last_` that drew leaves: their first leaf and their place, by leaf, made when first asked for. Its
    /// room is kept from key to key, as a long list's items have one each.
    std::vector<std::pair<LeafKey, std::size_t>> first_leaves_;
    bool first_leaves_made_ = false;
    /// How many places on the leaves after the edit stand now.
    LeafKey moved_ = 0;
    /// How many blocks have been drawn anew since, with `moved_` set.
    std::size_t anew_since_moved_ = 0;
    bool in_order_ = false;
    /// The run of frames, first to last, that last took the row's drawing again whole.
    std::uint64_t whole_from_ = 0;
    std::uint64_t whole_to_ = 0;
    std::size_t drawn_ = 0;
    std::size_t compared_ = 0;
    /// Shared with the drawings of the items inside the row's blocks.
    std::shared_ptr<std::size_t> items_drawn_ = std::make_shared<std::size_t>(0);
    std::shared_ptr<std::size_t> items_rendered_ = std::make_shared<std::size_t>(0);
    /// Those of the tables of `with_table_rows`.
    std::vector<std::shared_ptr<TableRowDrawings>> outside_;
};

}  // namespace quorbin::application::visual::rows
