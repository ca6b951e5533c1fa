#pragma once

#include "app/visual/rows/blocks.h"
#include "app/visual/rows/built.h"
#include "app/visual/rows/rows.h"
#include "platform/element/div.h"
#include "tamsi/base/text/render/node_context.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

// The elements of one row: its blocks, the bar above a chunk shown as LaTeX, the pressable preamble and
// title, figure frames and callouts. Every press is reported as a `ChunkAction`; nothing is edited here.
namespace quorbin::application::visual::rows {

/// How a row draws the blocks that its text flows through, top-level or in a callout: each as it comes, or
/// from `drawings`, which takes again those that are as in the frame before.
struct FlowingBlocks {
    BlockDrawings* drawings = nullptr;
    /// The build whose blocks are drawn, which `drawings` keeps while it shows them.
    std::shared_ptr<const Built> built;
    /// The row's.
    const tamsi::base::text::LeafColorRanges* backgrounds = nullptr;
    BlockSurroundings around;
    /// The find bar's hits in the row's statement notes, which their titles show.
    const NoteMarks* notes = nullptr;
};

/// The row's elements for `built`, whose blocks have ids numbered from the chunk's id.
std::vector<Element> render_built(float text_size, ChunkId chunk, const Built& built,
                                  std::shared_ptr<const tamsi::base::text::NodeContext> nodes,
                                  const ActionHandler& on_action, const FlowingBlocks& flowing,
                                  Context& context);

/// One button of a bar.
struct BarAction {
    std::string label;
    std::optional<std::string> tooltip;
    ChunkAction action;
};

/// A title on the left and one button per action on the right; presses on the buttons go no further.
Div header_bar(const std::string& id, const std::string& title, std::vector<BarAction> actions,
               Hsla title_colour, const ActionHandler& on_action);

/// `child`, reporting `action` on every press.
Div clickable_wrapper(const std::string& id, ChunkId chunk, ChunkAction action, Hsla hover, Element child,
                      const ActionHandler& on_action);

/// The blocks of a run, numbered from `first` among the row's blocks.
std::vector<Element> render_nodes(ChunkId chunk, std::uint32_t first, std::span<const BlockNode> blocks,
                                  const tamsi::base::text::NodeContext& nodes, Context& context);

/// A callout's framed box, filled with `fill`.
Div callout_card(Hsla border, Hsla fill);

/// A card with a bar of `bar_width` pixels on the side where its text starts in `direction`, holding the
/// heading and the body, and a closing square at the other side when `end_mark` is given.
Div bar_callout(float bar_width, Hsla border, Hsla fill, Hsla bar, Element heading, std::vector<Element> body,
                std::optional<Hsla> end_mark, LayoutDirection direction);

}  // namespace quorbin::application::visual::rows
