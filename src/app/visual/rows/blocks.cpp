#include "app/visual/rows/blocks.h"

#include "app/visual/rows/block_drawing.h"
#include "app/visual/rows/drawing.h"
#include "app/visual/rows/inside.h"
#include "app/visual/rows/leaf_keys.h"
#include "app/visual/rows/payloads.h"
#include "platform/element/cached_scope.h"
#include "platform/element/div.h"
#include "platform/entity/entity.h"
#include "platform/window/context.h"
#include "support/function_ref.h"
#include "support/scope_exit.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <variant>

namespace quorbin::application::visual::rows {

namespace text = tamsi::base::text;

namespace {

/// Calls `visit` with the key of each leaf that a block draws, in reading order, which comparing its nodes
/// leaves out.
void for_each_leaf(const BlockNode& node, FunctionRef<void(LeafKey)> visit) {
    node.walk([&](const BlockNode& each) {
        if (const auto* code = std::get_if<text::CodeBlock>(&each.kind); code && code->state()->leaf_key)
            visit(*code->state()->leaf_key);
        each.for_each_paragraph([&](const text::Paragraph& paragraph) {
            if (const auto key = paragraph.leaf_key())
                visit(*key);
        });
    });
}

std::vector<LeafKey> leaves_of(const BlockNode& node) {
    std::vector<LeafKey> keys;
    for_each_leaf(node, [&](LeafKey key) { keys.push_back(key); });
    return keys;
}

/// Whether `node` draws the leaves `leaves`, in that order, each `moved` places on.
bool draws_leaves(const BlockNode& node, std::span<const LeafKey> leaves, LeafKey moved = 0) {
    std::size_t at = 0;
    bool same = true;
    for_each_leaf(node, [&](LeafKey key) {
        same = same && at < leaves.size() && leaves[at] + moved == key;
        ++at;
    });
    return same && at == leaves.size();
}

/// Whether two blocks draw the same: their nodes, and the payloads those leave out.
bool same_drawing(const BlockNode& a, const BlockNode& b) {
    if (&a == &b)
        return true;
    if (!(a == b))
        return false;
    // Every item of a long list is compared at each key: the payloads' lists are made in the same two
    // buffers. Main thread.
    static std::vector<Payload> these;
    static std::vector<Payload> those;
    these.clear();
    those.clear();
    payloads_of(a, these);
    payloads_of(b, those);
    return same_payloads(these, those);
}

}  // namespace

std::optional<LeafKey> first_leaf(const BlockNode& node) {
    std::optional<LeafKey> first;
    for_each_leaf(node, [&](LeafKey key) {
        if (!first)
            first = key;
    });
    return first;
}

bool BlockLook::operator==(const BlockLook& other) const {
    return leaves == other.leaves && same_surroundings(other) && same_drawing(*node, *other.node);
}

Inside* inside_now = nullptr;

namespace {

/// The look of `node` drawn with `id` at `position`, with the colours of its own leaves.
BlockLook look_of(ElementId id, std::shared_ptr<const BlockNode> node, std::vector<LeafKey> leaves,
                  text::FlowPosition position, std::optional<text::BlockRenderOptions> options,
                  const text::NodeContext& nodes, const text::LeafColorRanges& backgrounds,
                  const BlockSurroundings& around) {
    BlockLook look{.id = id,
                   .node = std::move(node),
                   .leaves = std::move(leaves),
                   .position = position,
                   .options = options,
                   .around = around};
    for (const LeafKey leaf : look.leaves) {
        if (const auto found = nodes.host_foreground_highlights.find(leaf);
            found != nodes.host_foreground_highlights.end())
            look.foreground.emplace_back(leaf, found->second);
        if (const auto found = backgrounds.find(leaf); found != backgrounds.end())
            look.backgrounds.emplace(leaf, found->second);
    }
    return look;
}

/// Whether `looks_as` compares a block's node with the one its look holds.
enum class NodeCheck : std::uint8_t {
    Compare,
    /// The node is known to draw what the look's draws, as one of an item that kept its stamp does.
    Known,
};

/// Whether `look_of` would give a look equal to `look` for these, found without making one: the items of a
/// long list are compared at each key, and all but those the key reached are as they were. With `moved`,
/// whether it would but for its leaves, which stand `moved` places on from those of `look`, with the same
/// colours: as the items after an Enter that makes an item, or a Backspace that joins two, draw those that
/// stood before them.
bool looks_as(const BlockLook& look, ElementId id, const BlockNode& node, text::FlowPosition position,
              const std::optional<text::BlockRenderOptions>& options, const text::NodeContext& nodes,
              const text::LeafColorRanges& backgrounds, const BlockSurroundings& around, LeafKey moved = 0,
              NodeCheck check = NodeCheck::Compare) {
    if (look.id != id || look.position != position || look.options != options || !(look.around == around) ||
        !draws_leaves(node, look.leaves, moved))
        return false;
    // The colours of its leaves, as `look_of` takes them.
    auto foreground = look.foreground.begin();
    for (const LeafKey leaf : look.leaves) {
        const LeafKey now = leaf + moved;
        if (const auto found = nodes.host_foreground_highlights.find(now);
            found != nodes.host_foreground_highlights.end()) {
            if (foreground == look.foreground.end() || foreground->first != leaf ||
                !(foreground->second == found->second))
                return false;
            ++foreground;
        }
        if (const auto found = backgrounds.find(now); found != backgrounds.end()) {
            const auto was = look.backgrounds.find(leaf);
            if (was == look.backgrounds.end() || !(was->second == found->second))
                return false;
        }
    }
    if (foreground != look.foreground.end())
        return false;
    // What it had is among what it has now.
    for (const auto& [leaf, colours] : look.backgrounds) {
        if (!backgrounds.contains(leaf + moved))
            return false;
    }
    return check == NodeCheck::Known || same_drawing(*look.node, node);
}

/// How the view of a block drawn so finds its last drawing: a list's item's by itself, which a run of items
/// drawn as one may take in or let out from key to key.
KeptBy kept_by(const BlockLook& look) {
    return look.options ? KeptBy::View : KeptBy::Place;
}

/// That of a block of a list's item in the list drawn with `list`. Each is drawn in a view of its own, which
/// tells it apart: one that an Enter moved to another place keeps its id.
ElementId item_block_id(ElementId list) {
    return {list, ElementId("item-block")};
}

}  // namespace

/// A block drawn in a view of its own, so that a frame that changes nothing in it can take its last drawing.
class BlockView final : public View {
public:
    explicit BlockView(std::shared_ptr<BlockState> state) : state_(std::move(state)) {}

    Element render(Context& context) override {
        BlockState& state = *state_;
        const BlockLook& look = state.look;
        if (look.options && state.items_rendered && state.drawing.rendered != context.frame_number())
            ++*state.items_rendered;
        state.drawing.rendered = context.frame_number();
        Inside here{state.inside.get(), look.node, look.id, state.nodes, &look.backgrounds, &look.around};
        here.table_rows = state.table_rows.get();
        here.band = look.band ? &*look.band : nullptr;
        here.caret = state.caret;
        Inside* const outer = std::exchange(inside_now, &here);
        const ScopeExit restore([&] { inside_now = outer; });
        state.inside->begin(std::exchange(state.moved, 0), look.around);
        Element content;
        if (look.options) {
            // An item's block lies in a view of its own: its leaves' ids are its own, and stay when an edit
            // before it moves its leaves.
            const text::LeafIdsFrom ids(look.leaves.empty() ? 0 : look.leaves.front());
            content = text::render_with_id(*look.node, look.id, *look.options, *state.nodes, context);
        } else {
            content = text::render_with_id(*look.node, look.id, look.position, *state.nodes, context);
        }
        state.inside->keep(here.next);
        state.table_rows->tables.resize(here.table ? *here.table + 1 : 0);
        Element body = measured(std::move(content), state.drawing.content_height);
        if (const auto last = state.in_place.lock(); last && state.in_place_frame == context.frame_number())
            body = drawn_in_place(last, state.drawing, look.backgrounds, std::move(body));
        return div().w_full().child(std::move(body)).into_element();
    }

private:
    std::shared_ptr<BlockState> state_;
};

namespace {

/// The height of what `look` draws at `width`, laid out on its own as the row's text lays it out.
float content_height(const BlockLook& look, const text::NodeContext& nodes, float width, Context& context) {
    // The lists inside it, if any, are drawn with it.
    Inside* const outer = std::exchange(inside_now, nullptr);
    const ScopeExit restore([&] { inside_now = outer; });
    const float size = look.around.text_size;
    Element content;
    context.with_text_style({.font_size = px(size)}, [&] {
        content = look.options ? text::render_with_id(*look.node, look.id, *look.options, nodes, context)
                               : text::render_with_id(*look.node, look.id, look.position, nodes, context);
    });
    return Element(div().w_full().text_size(px(size)).child(std::move(content)))
        .layout_as_root({AvailableSpace::exactly(width)}, context)
        .height;
}

}  // namespace

BlockDrawings::BlockDrawings() = default;
BlockDrawings::~BlockDrawings() = default;
BlockDrawings::BlockDrawings(BlockDrawings&&) noexcept = default;
BlockDrawings& BlockDrawings::operator=(BlockDrawings&&) noexcept = default;

Element BlockDrawings::render(std::uint32_t index, ElementId id, std::shared_ptr<const BlockNode> node,
                              text::FlowPosition position,
                              const std::shared_ptr<const text::NodeContext>& nodes,
                              const text::LeafColorRanges& backgrounds, const BlockSurroundings& around,
                              Context& context, std::uint64_t stamp) {
    return draw(index, id, std::move(node), position, std::nullopt, nodes, backgrounds, around, context,
                stamp);
}

Element BlockDrawings::item_block(const BlockNode& node, const text::BlockRenderOptions& options,
                                  text::ItemBlockPlace place, const text::NodeContext& nodes,
                                  Context& context) {
    Inside* const here = inside_now;
    if (!here || !here->drawings || &nodes != here->nodes.get() || place.slot >= place.slots)
        return text::render_block(node, options, nodes, context);
    // Kept by its place in the list, whichever of the blocks before it were drawn.
    const std::uint32_t index = here->index_of(place);
    // The node lies in the one drawn around it, which its drawing holds from there.
    Element drawn = here->drawings->draw(
        index, item_block_id(here->id), std::shared_ptr<const BlockNode>(here->owner, &node),
        options.position, options, here->nodes, *here->backgrounds, *here->around, context, 0);
    here->drawings->blocks_[index]->stood_in = false;
    return drawn;
}

Element drawn_as_kept(const std::shared_ptr<BlockDrawing>& drawn) {
    return drawn_again(std::shared_ptr<LastDrawing>(drawn, &drawn->last), drawn->state->drawing,
                       drawn->state->look.backgrounds, AnyView(drawn->view), kept_by(drawn->state->look));
}

bool BlockDrawings::takes_as_kept(std::size_t index, const BlockNode& node, const Inside& here,
                                  const Context& context) const {
    if (index >= blocks_.size() || !blocks_[index])
        return false;
    const BlockDrawing& drawn = *blocks_[index];
    if (!drawn.view || !drawn.stood_in || !drawn.last.height || here.around->width <= 0 ||
        !drawn_before(drawn.last.frame, context.frame_number(), context) ||
        !drawn.state->inside->all_measured())
        return false;
    // As `draw` takes the very node that its drawing holds.
    const BlockLook& look = drawn.state->look;
    return look.node.get() == &node && look.options &&
           looks_as(look, item_block_id(here.id), node, look.options->position, look.options, *here.nodes,
                    *here.backgrounds, *here.around, 0, NodeCheck::Known);
}

Element BlockDrawings::draw(std::uint32_t index, ElementId id, std::shared_ptr<const BlockNode> node,
                            text::FlowPosition position, std::optional<text::BlockRenderOptions> options,
                            const std::shared_ptr<const text::NodeContext>& nodes,
                            const text::LeafColorRanges& backgrounds, const BlockSurroundings& around,
                            Context& context, std::uint64_t stamp) {
    if (index >= blocks_.size())
        blocks_.resize(index + 1);
    auto& slot = blocks_[index];
    if (!slot && in_order_)
        return draw_in_order(slot, index, id, std::move(node), position, options, nodes, backgrounds, around,
                             context);
    if (!slot)
        slot = std::make_shared<BlockDrawing>();
    const std::shared_ptr<BlockDrawing> drawn = slot;
    const std::shared_ptr<LastDrawing> last(drawn, &drawn->last);

    BlockLook* const before = drawn->view ? &drawn->state->look : nullptr;
    const std::uint64_t frame = context.frame_number();
    const auto shown_before = [&] {
        return before && drawn->last.height && around.width > 0 &&
               drawn_before(drawn->last.frame, frame, context);
    };
    // The very node that its drawing holds, as the band gives a list's item that stood in its place: only
    // what it is drawn with is compared, without making the look that it would have.
    if (options && before && before->node == node && shown_before() && drawn->state->inside->all_measured() &&
        looks_as(*before, id, *node, position, options, *nodes, backgrounds, around, 0, NodeCheck::Known)) {
        drawn->stamp = stamp;
        drawn->state->inside->taken_whole(frame, context);
        return drawn_again(last, drawn->state->drawing, before->backgrounds, AnyView(drawn->view),
                           kept_by(*before));
    }
    // A node taken over from the last build is the one drawn last, with the same leaves and payloads: the
    // drawing goes on showing that one.
    const bool same_node = stamp != 0 && before && drawn->stamp == stamp;
    std::vector<LeafKey> leaves = same_node ? before->leaves : leaves_of(*node);
    BlockLook look = look_of(id, same_node ? before->node : std::move(node), std::move(leaves), position,
                             options, *nodes, backgrounds, around);
    if (!options && band_) {
        const auto* list = look.node->as<text::ListBlock>();
        const auto* table = look.node->as<text::Table>();
        if ((list && list->children.size() > text::banded_list) ||
            (table && table->rows.size() > text::banded_table)) {
            // From the row's top to the block's, as the blocks before it were last laid out: the band leaves
            // half a page's room for what that misses.
            float above = 0;
            for (std::uint32_t at = 0; at < index; ++at) {
                if (blocks_[at])
                    above += blocks_[at]->last.laid_out_height;
            }
            text::ItemBand band = *band_;
            band.from -= above;
            band.to -= above;
            if (band.also) {
                band.also->first -= above;
                band.also->second -= above;
            }
            look.band = band;
        }
    }
    const auto same_look = [&] {
        if (same_node)
            return look.same_surroundings(*before);
        ++compared_;
        return *before == look;
    };
    // A list whose items' blocks change, while its markers, labels and numbers and the options that its
    // items' blocks are drawn with stay, is taken as drawn with the blocks that changed drawn again inside
    // it, where they stood: a key in one item of a long list lays out and paints that item alone.
    const auto items_redrawn = [&] {
        if (options || same_node || !nodes->item_block || look.leaves != before->leaves ||
            !look.same_place(*before))
            return false;
        const auto pairs = text::item_blocks_between(
            *before->node, *look.node, text::BlockRenderOptions{.position = position}, *nodes, context);
        return pairs && drawn->state->inside->redraw_in_place(*pairs, look.node, id, nodes, backgrounds,
                                                              around, context);
    };
    if (shown_before()) {
        const bool same = same_look();
        if ((same && drawn->state->inside->all_measured()) || (!same && items_redrawn())) {
            // An equal node is as good as the one drawn: its stamp is the one a later build will take over.
            drawn->stamp = stamp;
            if (!same_node)
                before->node = std::move(look.node);
            if (!same) {
                before->foreground = std::move(look.foreground);
                before->backgrounds = std::move(look.backgrounds);
                drawn->state->nodes = nodes;
            }
            drawn->state->inside->taken_whole(frame, context);
            return drawn_again(last, drawn->state->drawing, before->backgrounds, AnyView(drawn->view),
                               kept_by(*before));
        }
    }

    // Where a list is drawn anew, its items find their drawings where their leaves stood before the edit.
    LeafKey moved = 0;
    if (before && !before->leaves.empty() && !look.leaves.empty())
        moved = look.leaves.back() - before->leaves.back();
    return draw_anew(drawn, std::move(look), nodes, moved, stamp);
}

void BlockDrawings::move_leaves(BlockDrawing& drawn, LeafKey moved) {
    // A list kept whole around a key in one of its items hands its present nodes down to every drawing
    // inside it, with its leaves where they were: those of a list of lists are hundreds, read for nothing.
    if (moved == 0)
        return;
    BlockLook& look = drawn.state->look;
    for (LeafKey& leaf : look.leaves)
        leaf += moved;
    for (auto& [leaf, colours] : look.foreground)
        leaf += moved;
    move_keys(look.backgrounds, moved);
    move_keys(drawn.last.geometry, moved);
}

void BlockDrawings::move_leaves(const std::shared_ptr<const BlockNode>& list, LeafKey moved,
                                const std::shared_ptr<const text::NodeContext>& nodes) {
    // The blocks of the list's items, in the order in which `render_list` hands them to be drawn: the list
    // is equal to the one drawn, and so are they, one by one.
    const auto* blocks = list->as<text::ListBlock>();
    if (!blocks)
        return;
    std::size_t index = 0;
    for (const BlockNode& child : blocks->children) {
        const auto* item = child.as<text::ListItem>();
        if (!item)
            continue;
        for (const BlockNode& block : item->children) {
            if (block.is_invisible())
                continue;
            if (moved != 0 && index < items_.size())
                items_[index].move(moved);
            if (index < blocks_.size() && blocks_[index] && blocks_[index]->view) {
                BlockDrawing& drawn = *blocks_[index];
                move_leaves(drawn, moved);
                // The node of the present build, not of the one it was drawn from.
                drawn.state->look.node = std::shared_ptr<const BlockNode>(list, &block);
                if (drawn.state->nodes != nodes)
                    drawn.state->nodes = nodes;
                if (!drawn.state->inside->empty())
                    drawn.state->inside->move_leaves(drawn.state->look.node, moved, nodes);
            }
            ++index;
        }
    }
}

Element BlockDrawings::draw_anew(const std::shared_ptr<BlockDrawing>& drawn, BlockLook look,
                                 const std::shared_ptr<const text::NodeContext>& nodes, LeafKey moved,
                                 std::uint64_t stamp) {
    const std::shared_ptr<LastDrawing> last(drawn, &drawn->last);
    ++drawn_;
    if (look.options)
        ++*items_drawn_;
    if (!drawn->view) {
        drawn->state = std::make_shared<BlockState>();
        drawn->state->inside->items_drawn_ = items_drawn_;
        drawn->state->inside->items_rendered_ = items_rendered_;
        drawn->state->items_rendered = items_rendered_;
        drawn->view = make_entity<BlockView>(drawn->state);
    }
    drawn->stamp = stamp;
    drawn->last.height.reset();
    drawn->state->look = std::move(look);
    drawn->state->nodes = nodes;
    drawn->state->moved = moved;
    drawn->state->caret = drawn->state->look.band ? caret_ : std::nullopt;
    return drawn_anew(last, drawn->state->drawing, drawn->state->look.backgrounds, AnyView(drawn->view),
                      kept_by(drawn->state->look));
}

Element BlockDrawings::draw_in_order(std::shared_ptr<BlockDrawing>& slot, std::uint32_t index, ElementId id,
                                     std::shared_ptr<const BlockNode> node, text::FlowPosition position,
                                     const std::optional<text::BlockRenderOptions>& options,
                                     const std::shared_ptr<const text::NodeContext>& nodes,
                                     const text::LeafColorRanges& backgrounds,
                                     const BlockSurroundings& around, Context& context) {
    const std::uint64_t frame = context.frame_number();
    const auto takes = [&](const BlockDrawing& drawn, LeafKey moved) {
        if (!drawn.view || !drawn.last.height || around.width <= 0 ||
            !drawn_before(drawn.last.frame, frame, context))
            return false;
        // The drawings inside it are taken with it. Those of the items of a list, as one in a list's item,
        // are moved to its leaves with it; those inside another block would tell of the leaves they drew.
        const BlockDrawings& inside = *drawn.state->inside;
        if (!inside.all_measured() || (moved != 0 && !inside.moves_with(*node)))
            return false;
        ++compared_;
        return looks_as(drawn.state->look, id, *node, position, options, *nodes, backgrounds, around, moved);
    };
    const auto again = [&](LeafKey moved) {
        BlockDrawing& drawn = *slot;
        BlockState& state = *drawn.state;
        BlockLook& look = state.look;
        // An equal node is as good as the one drawn; one of other leaves is drawn with what it is drawn with
        // now, and its leaves lie where they lay, under their present keys.
        look.node = std::move(node);
        if (moved != 0) {
            move_leaves(drawn, moved);
            if (!state.inside->empty())
                state.inside->move_leaves(look.node, moved, nodes);
            state.nodes = nodes;
        }
        drawn.stamp = 0;
        state.inside->taken_whole(frame, context);
        // One that moved stands lower or higher than it was drawn: its last frame is copied there.
        return drawn_again(std::shared_ptr<LastDrawing>(slot, &drawn.last), state.drawing, look.backgrounds,
                           AnyView(drawn.view), kept_by(look));
    };
    // Past an edit that moved leaves, the drawing that drew this block's leaves where they stood.
    std::optional<std::size_t> from;
    if (moved_ != 0) {
        if (const std::optional<LeafKey> first = first_leaf(*node)) {
            if (!first_leaves_made_) {
                for (std::size_t at = 0; at < last_.size(); ++at) {
                    if (last_[at] && last_[at]->view && !last_[at]->state->look.leaves.empty())
                        first_leaves_.emplace_back(last_[at]->state->look.leaves.front(), at);
                }
                // The blocks draw their leaves in reading order, so this is sorted already but for an edit
                // that drew some anew; of two drawings of one first leaf the earlier is found.
                if (!std::ranges::is_sorted(first_leaves_))
                    std::ranges::sort(first_leaves_);
                first_leaves_made_ = true;
            }
            const LeafKey was = *first - moved_;
            if (const auto found =
                    std::ranges::lower_bound(first_leaves_, was, {}, &std::pair<LeafKey, std::size_t>::first);
                found != first_leaves_.end() && found->first == was)
                from = found->second;
        }
    }
    const auto taken_from = [&](std::size_t at, LeafKey moved) {
        if (!last_[at] || !takes(*last_[at], moved))
            return false;
        slot = std::move(last_[at]);
        return true;
    };
    // Where both the drawing of its place and the one of its leaves draw what it draws, as for the second of
    // two items alike after an Enter, it takes the one that stood first: the other is what a block after it
    // draws.
    if (from && *from < index && taken_from(*from, moved_))
        return again(moved_);
    if (index < last_.size() && taken_from(index, 0))
        return again(0);
    if (from && *from >= index && taken_from(*from, moved_))
        return again(moved_);
    std::shared_ptr<BlockDrawing>* const here =
        index < last_.size() && last_[index] ? &last_[index] : nullptr;
    std::vector<LeafKey> leaves = leaves_of(*node);
    // The leaves that the drawing of its place drew.
    const std::vector<LeafKey>* const was =
        here && (*here)->view && !(*here)->state->look.leaves.empty() && !leaves.empty()
            ? &(*here)->state->look.leaves
            : nullptr;
    // A list edited inside, which starts where it started, is the one drawn in the drawing of its place: no
    // block after it draws that one's leaves.
    const bool same_list = was && node->is<text::ListBlock>() &&
                           (*here)->state->look.node->is<text::ListBlock>() && was->front() == leaves.front();
    // Drawn anew in the drawing of its place, which keeps what its elements keep, unless the edit moved
    // leaves: that one may be what a block after it draws. An edit makes or takes one or two blocks; past
    // those, a block that finds no drawing of its leaves is drawn in that of its place again. The items of a
    // list drawn so find their drawings where their leaves stood before the edit, as `draw` has them.
    LeafKey moved = 0;
    if (here && (same_list || moved_ == 0 || ++anew_since_moved_ > 2)) {
        if (was)
            moved = leaves.back() - was->back();
        slot = std::move(*here);
    } else {
        slot = std::make_shared<BlockDrawing>();
    }
    return draw_anew(slot,
                     look_of(id, node, std::move(leaves), position, options, *nodes, backgrounds, around),
                     nodes, moved, 0);
}

bool BlockDrawings::empty() const {
    return std::ranges::none_of(
        blocks_, [](const std::shared_ptr<BlockDrawing>& block) { return block && block->view; });
}

bool BlockDrawings::moves_with(const BlockNode& owner) const {
    if (empty())
        return true;
    return owner.is<text::ListBlock>() &&
           std::ranges::all_of(blocks_, [](const std::shared_ptr<BlockDrawing>& block) {
               return !block || !block->view || block->state->inside->moves_with(*block->state->look.node);
           });
}

void BlockDrawings::begin(LeafKey moved, const BlockSurroundings& around) {
    last_ = std::exchange(blocks_, {});
    blocks_.reserve(last_.size());
    last_items_ = std::exchange(items_, {});
    items_.reserve(last_items_.size());
    same_around_ = around_ == around;
    if (!same_around_)
        around_ = around;
    first_leaves_.clear();
    first_leaves_made_ = false;
    stamps_.clear();
    stamps_made_ = false;
    moved_ = moved;
    anew_since_moved_ = 0;
    in_order_ = true;
}

/// What drawing the blocks that changed again in their places does, all found before any of it is done.
struct BlockDrawings::InPlace {
    struct Kept {
        std::shared_ptr<BlockDrawing> drawn;
        std::shared_ptr<const BlockNode> node;
    };
    struct Changed {
        BlockDrawings* drawings = nullptr;
        std::shared_ptr<BlockDrawing> drawn;
        BlockLook look;
    };
    /// Taken as they were, with the equal node of the present build.
    std::vector<Kept> kept;
    /// Lists inside items taken as they were but for blocks of their own items, drawn again inside them.
    std::vector<Kept> around;
    std::vector<Changed> changed;
};

bool BlockDrawings::redraw_in_place(std::span<const text::ItemBlockPair> pairs,
                                    const std::shared_ptr<const BlockNode>& owner, ElementId id,
                                    const std::shared_ptr<const text::NodeContext>& nodes,
                                    const text::LeafColorRanges& backgrounds, const BlockSurroundings& around,
                                    Context& context) {
    InPlace plan;
    if (!plan_in_place(pairs, owner, id, nodes, backgrounds, around, context, plan))
        return false;
    // Drawn again where it stood, a block must keep its height: one that takes another is laid out with the
    // list around it.
    for (const InPlace::Changed& each : plan.changed) {
        const BlockDrawing& drawn = *each.drawn;
        const float height = *drawn.state->drawing.content_height;
        if (*drawn.last.height != height ||
            content_height(each.look, *nodes, drawn.last.width, context) != height)
            return false;
    }
    for (InPlace::Kept& each : plan.kept) {
        BlockState& state = *each.drawn->state;
        state.look.node = std::move(each.node);
        // Those inside it hold their blocks of the present build too.
        if (!state.inside->empty())
            state.inside->move_leaves(state.look.node, 0, state.nodes);
    }
    for (InPlace::Kept& each : plan.around) {
        each.drawn->state->look.node = std::move(each.node);
        each.drawn->state->nodes = nodes;
    }
    const std::uint64_t frame = context.frame_number();
    for (InPlace::Changed& each : plan.changed) {
        const std::shared_ptr<BlockDrawing>& drawn = each.drawn;
        ++each.drawings->drawn_;
        ++*items_drawn_;
        BlockState& state = *drawn->state;
        state.look = std::move(each.look);
        state.nodes = nodes;
        state.in_place = std::shared_ptr<LastDrawing>(drawn, &drawn->last);
        state.in_place_frame = frame;
        // The drawing around it, taken again, draws it again.
        drawn->view.notify();
    }
    return true;
}

bool BlockDrawings::plan_in_place(std::span<const text::ItemBlockPair> pairs,
                                  const std::shared_ptr<const BlockNode>& owner, ElementId id,
                                  const std::shared_ptr<const text::NodeContext>& nodes,
                                  const text::LeafColorRanges& backgrounds, const BlockSurroundings& around,
                                  Context& context, InPlace& plan) {
    const std::uint64_t frame = context.frame_number();
    if (pairs.size() != blocks_.size())
        return false;
    const ElementId item = item_block_id(id);
    for (std::size_t index = 0; index < pairs.size(); ++index) {
        const std::shared_ptr<BlockDrawing>& drawn = blocks_[index];
        const text::ItemBlockPair& pair = pairs[index];
        // A drawing that holds the very node the list last drew there, of an item that kept its stamp since,
        // shows what the item's block draws now: most of a long list's items at each key.
        const NodeCheck check =
            pair.same_item && drawn && drawn->view && drawn->state->look.node.get() == pair.before
                ? NodeCheck::Known
                : NodeCheck::Compare;
        // One that stands in a box unbuilt is not in the drawing: it goes on standing so while it shows the
        // same, and the list is drawn anew where it changed.
        if (drawn && drawn->view && drawn->stood_in) {
            ++compared_;
            if (!looks_as(drawn->state->look, item, *pair.now, pair.options.position, pair.options, *nodes,
                          backgrounds, around, 0, check))
                return false;
            plan.kept.push_back({drawn, std::shared_ptr<const BlockNode>(owner, pair.now)});
            continue;
        }
        if (!drawn || !drawn->view || !drawn->last.height || !drawn_before(drawn->last.frame, frame, context))
            return false;
        std::shared_ptr<const BlockNode> node(owner, pair.now);
        BlockState& state = *drawn->state;
        ++compared_;
        if (looks_as(state.look, item, *pair.now, pair.options.position, pair.options, *nodes, backgrounds,
                     around, 0, check)) {
            plan.kept.push_back({drawn, std::move(node)});
            continue;
        }
        BlockLook look = look_of(item, node, leaves_of(*pair.now), pair.options.position, pair.options,
                                 *nodes, backgrounds, around);
        // A list inside the item whose own items' blocks alone changed is taken as it was, with those drawn
        // again inside it, as the list around it is: a key in an item of an inner list draws that item.
        if (pair.now->is<text::ListBlock>() && !state.inside->empty() && look.leaves == state.look.leaves &&
            look.same_surroundings(state.look)) {
            const std::size_t kept = plan.kept.size();
            const std::size_t taken = plan.around.size();
            const std::size_t changed = plan.changed.size();
            const auto inner =
                text::item_blocks_between(*state.look.node, *pair.now, pair.options, *nodes, context);
            if (inner && state.inside->plan_in_place(*inner, node, look.id, nodes, state.look.backgrounds,
                                                     around, context, plan)) {
                plan.around.push_back({drawn, std::move(node)});
                continue;
            }
            plan.kept.resize(kept);
            plan.around.resize(taken);
            plan.changed.erase(plan.changed.begin() + static_cast<std::ptrdiff_t>(changed),
                               plan.changed.end());
        }
        plan.changed.push_back({this, drawn, std::move(look)});
    }
    return true;
}

bool BlockDrawings::all_measured() const {
    return std::ranges::all_of(blocks_, [](const std::shared_ptr<BlockDrawing>& block) {
        return !block || !block->view ||
               (block->last.height && block->state->inside->all_measured() &&
                block->state->table_rows->all_measured());
    });
}

void BlockDrawings::taken_whole(std::uint64_t frame, const Context& context) {
    // The frames between, such as those of the autosave that draw only the header, copied the drawing around
    // the row as it was when last taken: the run goes on through them.
    if (whole_to_ + 1 != frame && whole_to_ != frame && !unchanged_since(whole_to_, context))
        whole_from_ = frame;
    whole_to_ = frame;
    // The blocks of the list items inside each block are taken again with it.
    for (const auto& block : blocks_) {
        if (block && block->view)
            block->state->inside->taken_whole(frame, context);
    }
}

bool BlockDrawings::drawn_before(std::uint64_t last, std::uint64_t frame, const Context& context) const {
    if (last >= frame)
        return false;
    // Drawn in the run or just before it, when the run goes on to the frame before: every frame since took
    // that drawing again. The run may reach this frame, when the row's view is drawn again inside it.
    const std::uint64_t shown = last + 1 >= whole_from_ ? std::max(last, whole_to_) : last;
    if (shown + 1 >= frame)
        return true;
    // Frames that drew only what lies around the editor, such as the header after a save, copied the drawing
    // that holds it whole, without a word to the rows.
    return unchanged_since(shown, context);
}

void BlockDrawings::keep(std::size_t count) {
    if (blocks_.size() > count)
        blocks_.resize(count);
    if (items_.size() > count)
        items_.resize(count);
    last_.clear();
    last_items_.clear();
    first_leaves_.clear();
    first_leaves_made_ = false;
    stamps_.clear();
    stamps_made_ = false;
    moved_ = 0;
    in_order_ = false;
}

}  // namespace quorbin::application::visual::rows
