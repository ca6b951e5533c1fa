/*
 * Draws a block through the extensions and lets it take part in text selection as one unit.
 * Prepaint scrolls the block into view when a reveal is wanted; paint settles its selection state,
 * draws the child and then lays the selection colour over it. That state is shared with the block
 * and with the copy callbacks registered at paint, so it outlasts the element.
 */
#include "platform/paint/scene.h"
#include "tamsi/base/text/inline/inline_host.h"
#include "tamsi/base/text/render/parts.h"

namespace quorbin::tamsi::base::text {

namespace {

/// A selection takes the block in when it enters, leaves or crosses it. One that stays inside is the block's
/// own affair.
BlockSelection custom_block_selection(Bounds bounds, SelectionEnds ends) {
    const auto [top, bottom] = std::minmax(ends.start.y, ends.end.y);
    if (bounds.is_empty() || bounds.bottom() <= top || bounds.top() > bottom)
        return BlockSelection::None;
    // For a block from 100 to 200, a selection from a point above it to one inside counts 1 and
    // selects it. With both points inside, the count is 2 and it is only touched. With neither, as
    // from 50 to 250, `point_in_text_selection` decides.
    const int inside = bounds.contains(ends.start) + bounds.contains(ends.end);
    const bool selected =
        inside == 1 || (inside == 0 && ends.start != ends.end && point_in_text_selection(bounds, ends));
    return selected ? BlockSelection::Selected : BlockSelection::Touched;
}

class CustomBlockElement : public ElementNode {
public:
    CustomBlockElement(Element child, std::shared_ptr<BlockSelection> selection,
                       std::optional<RevealAt> reveal)
        : child_(std::move(child)), selection_(std::move(selection)), reveal_(std::move(reveal)) {}

    LayoutId request_layout(Context& context) override { return child_.request_layout(context); }

    void prepaint(Bounds bounds, Context& context) override {
        child_.prepaint(context);
        if (!reveal_)
            return;
        const auto spans = [](Bounds outer, Bounds inner) {
            return inner.top() >= outer.top() - 0.5F && inner.bottom() <= outer.bottom() + 0.5F;
        };
        // A block taller than the view can never fit in it, so covering the view's full height
        // counts as visible too. Without that, such a block would ask for a scroll at every
        // reveal. Half a pixel of slack absorbs rounding.
        const bool visible = spans(context.content_mask(), bounds) || spans(bounds, context.content_mask());
        if (!visible)
            context.request_autoscroll(bounds);
        reveal_->report(bounds, visible);
    }

    void paint(Bounds bounds, Context& context) override {
        const auto host = InlineHost::current();
        if (host && host->is_selectable())
            take_part(*host, bounds, context);
        else
            *selection_ = BlockSelection::None;
        child_.paint(context);
        // `host` is not null here: without a host, the state has just been set to `None`.
        if (*selection_ == BlockSelection::Selected)
            context.scene().paint_quad({bounds, host->style().selection_color});
    }

private:
    // `all` is asked first and wins over `keep`, which leaves the state of the last paint
    // standing. Without either, missing points mean no selection.
    void take_part(InlineHost& host, Bounds bounds, const Context& context) const {
        const PaintedSelection painted = host.painted_selection();
        if (painted.all)
            *selection_ = BlockSelection::Selected;
        else if (!painted.keep)
            *selection_ =
                painted.points ? custom_block_selection(bounds, *painted.points) : BlockSelection::None;
        // Both callbacks hold the shared state and a copy of the bounds, not the element, so they
        // do not depend on its lifetime.
        host.painted.register_copy_projection({
            .reset = [selection = selection_] { *selection = BlockSelection::None; },
            .project = [selection = selection_,
                        bounds](SelectionEnds ends) { *selection = custom_block_selection(bounds, ends); },
        });
        // Only the part within the mask counts as a line box, while the selection is judged by the
        // full bounds.
        if (const Bounds visible = bounds.intersect(context.content_mask()); !visible.is_empty())
            host.painted.line_boxes.push_back(visible);
    }

    Element child_;
    std::shared_ptr<BlockSelection> selection_;
    std::optional<RevealAt> reveal_;
};

}  // namespace

Element render_custom_block(const CustomBlock& block, const NodeContext& nodes, Context& context) {
    auto drawn = nodes.extensions->render_block(block.node, context);
    // For a reveal, the whole block stands as the range 0 to 1 of its leaf.
    return CustomBlockElement(drawn ? std::move(*drawn) : Element(div().child(block.node.text)),
                              block.selection, nodes.reveal_at(TextLeafKey::of(block.node.span), {0, 1}));
}

}  // namespace quorbin::tamsi::base::text
