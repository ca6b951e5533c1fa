/*
 * Turns blocks into elements. `render_block` makes a `BlockRenderer` for one block and visits its
 * kind; containers, quotes and surfaces draw their children through `add_children`, which calls
 * `render_block` again. Spacing follows from `FlowPosition`: blocks leave their gap below
 * themselves, and a heading or rule adds above itself what the block before did not leave. So a
 * position depends on the earlier siblings, with those that do not show passed over. Text size and
 * alignment reach inner blocks through the context's text style, which `body_font_size` falls back
 * on.
 */
#include "tamsi/base/text/render/block.h"

#include "support/overloaded.h"
#include "tamsi/base/text/render/parts.h"

#include <algorithm>

namespace quorbin::tamsi::base::text {

namespace {

using Previous = FlowPosition::Previous;

/// As multiples of the body's size, and of a heading's own.
constexpr float rule_spacing = 1.6F;
constexpr float space_below_heading = 0.35F;

// Steps back over siblings that do not show: with a heading, an invisible block and a paragraph,
// the paragraph's index 2 drops to 1 and it counts as following the heading.
template <typename At>
FlowPosition position_at(size_t index, bool last, At block_at) {
    while (index > 0 && block_at(index - 1).is_invisible())
        --index;
    FlowPosition position = index > 0 ? FlowPosition().after(block_at(index - 1)) : FlowPosition();
    position.last = last;
    return position;
}

// Made afresh for each block, within the text style of what surrounds it, since `body_` is read
// once at construction. It borrows the options, nodes and context.
class BlockRenderer {
public:
    BlockRenderer(const BlockRenderOptions& options, LayoutDirection direction, const NodeContext& nodes,
                  Context& context)
        : options_(options),
          direction_(direction),
          position_(options.position),
          nodes_(nodes),
          style_(*nodes.style),
          context_(context),
          body_(body_font_size(nodes, context)) {}

    Element operator()(const Paragraph& paragraph) const {
        return with_gap(aligned([&] {
            return render_paragraph(paragraph, TextLeafKey::of(paragraph.span), nodes_, context_,
                                    position_.run_in, {position_.label_nodes, position_.label_column});
        }));
    }

    Element operator()(const Heading& heading) const {
        const float size = heading_size(heading.level, nodes_, context_);
        const float wanted = size * (heading.level == 1 ? 1.1F : heading.level == 2 ? 1.6F : 1.4F);
        // A heading right after another gets a quarter of its own size instead of what
        // `top_padding` would give. In a list it does not, as the padding there is 0.
        const bool is_subheading = position_.previous == Previous::Heading && options_.depth == 0;
        return div()
            .pt(is_subheading ? 0.25F * size : top_padding(wanted))
            .pb(position_.last ? 0 : space_below_heading * size)
            .whitespace_normal()
            .text_size(size)
            .line_height(relative(heading.level == 1 ? 1.25F : 1.35F))
            .font_weight(FontWeight::Semibold)
            .when(heading.level >= 6, [&](Div& box) { box.text_color(style_.muted_color); })
            .when(follows_own_text(), [&](Div& box) { box.text_align(own_alignment()); })
            .refine_style(style_.heading(heading.level))
            .child(render_paragraph(heading.content, TextLeafKey::of(heading.span), nodes_, context_));
    }

    Element operator()(const Container& container) const {
        Div box = div();
        box.style().text.text_align = container.align;
        if (container.indent)
            box.ps(1.4F * body_, direction_);
        // A container has no gap of its own: its first child takes over its position and its last
        // child its gap. With three children, `last` is 2 when the container is last, so the third
        // leaves no gap, and 3 otherwise, which no index reaches.
        add_children(box, container.children, position_, container.children.size() - position_.last,
                     container.align ? container.align : options_.align);
        return box;
    }

    Element operator()(const Blockquote& quote) const {
        Div box = div()
                      .w_full()
                      .text_color(style_.muted_color)
                      .border_s(2_px, direction_)
                      .border_color(style_.border_color)
                      .ps(0.9F * body_, direction_)
                      .refine_style(style_.blockquote);
        // The flow starts anew inside the quote, and the quote leaves the gap, so its last child
        // leaves none. For no children the subtraction wraps round, but the loop then makes no
        // turn.
        add_children(box, quote.children, {}, quote.children.size() - 1, options_.align);
        return with_gap(std::move(box));
    }

    Element operator()(const Surface& surface) const {
        const auto& children = surface.children;
        // Trailing children that draw nothing must not keep the last drawn one from being last. Of
        // four children with such a one at the end, `children.rend() - last` is 3, which gives the
        // index 2.
        const auto last =
            std::find_if_not(children.rbegin(), children.rend(), std::mem_fn(&BlockNode::draws_nothing));
        if (last == children.rend())
            return div();
        Div box = nodes_.extensions->render_block_surface(surface.name, context_).value_or(div());
        auto& layout = box.style().layout;
        layout.size.width = layout.size.width.value_or(full_length);
        layout.min_size.width = layout.min_size.width.value_or(0_px);
        add_children(box, children, {}, static_cast<size_t>(children.rend() - last) - 1, options_.align);
        return with_gap(std::move(box));
    }

    Element operator()(const ThematicBreak&) const {
        const float spacing = rule_spacing * body_;
        return div()
            .pt(top_padding(spacing))
            .pb(position_.last ? 0 : spacing)
            .child(div().h(1_px).bg(style_.border_color));
    }

    Element operator()(const ListBlock& list) const {
        return render_list(list, within(options_.align), nodes_, context_);
    }
    Element operator()(const Table& table) const {
        Element element;
        const BlockRenderOptions options = within(options_.align);
        // Text in a table is 14/15 of the body's size, so 14 pixels for 15, in force while
        // `render_table` runs.
        context_.with_text_style({.font_size = px(body_ * 14 / 15)},
                                 [&] { element = render_table(table, options, nodes_, context_); });
        return element;
    }
    Element operator()(const CodeBlock& code) const {
        return aligned([&] { return render_code_block(code, options_, nodes_, context_); });
    }
    Element operator()(const CustomBlock& custom) const {
        return with_gap(render_custom_block(custom, nodes_, context_));
    }
    // `std::visit` needs an overload for every kind, so these give an empty box when visited on
    // their own; a list goes through `render_list` instead.
    Element operator()(const ListItem&) const { return div(); }
    Element operator()(const Definition&) const { return div(); }
    Element operator()(const EmptyBlock&) const { return div(); }

private:
    bool follows_own_text() const { return nodes_.block_direction == BlockDirection::OwnText; }

    /// Where the block's lines stand when it follows its own text.
    TextAlign own_alignment() const {
        return options_.align.value_or(direction_ == LayoutDirection::RightToLeft ? TextAlign::Right
                                                                                  : TextAlign::Left);
    }

    /// What `render` draws, aligned as its own text wants when it follows that.
    Element aligned(FunctionRef<Element()> render) const {
        if (!follows_own_text())
            return render();
        const TextAlign align = own_alignment();
        Element element;
        context_.with_text_style({.text_align = align}, [&] { element = render(); });
        return div().text_align(align).child(std::move(element));
    }

    /// The options of the blocks inside this one.
    BlockRenderOptions within(std::optional<TextAlign> align) const {
        // Depth, `no_gap` and the rest carry over unchanged, so a block in a quote inside a list
        // still counts as in the list.
        BlockRenderOptions options = options_;
        options.direction = direction_;
        options.align = align;
        return options;
    }

    Element with_gap(Element element) const {
        return gapped(std::move(element), block_gap(options_, nodes_));
    }

    /// What `wanted` lacks after the space that the previous block has left below itself.
    float top_padding(float wanted) const {
        if (position_.first() || options_.depth > 0)
            return 0;
        float left = style_.block_gap * context_.rem_size();
        if (position_.previous == Previous::Heading)
            left = space_below_heading * heading_size(position_.heading_level, nodes_, context_);
        else if (position_.previous == Previous::ThematicBreak)
            left = rule_spacing * body_;
        // With a body of 15 pixels, a rem of 16 and the built-in sizes, a level 2 heading has the
        // size 20 and wants 32. A paragraph before it has left 0.75 rem, 12, so 20 are added;
        // after a rule, which left 24, it is 8. Where more is left than wanted, the padding is 0.
        return std::max(wanted - left, 0.0F);
    }

    /// The children from the index `last` on get no gap.
    void add_children(Div& box, const Blocks& children, FlowPosition first, size_t last,
                      std::optional<TextAlign> align) const {
        BlockRenderOptions options = within(align);
        options.position = first;
        // The box's text style is put into the context, so children that read their font size
        // while being built see what the box sets.
        context_.with_text_style(box.style().text, [&] {
            for (options.index = 0; options.index < children.size(); ++options.index) {
                const BlockNode& child = children[options.index];
                options.position.last = options.index >= last;
                // Without spans, the boxes of blocks in different containers would get the same ids.
                Element element = render_block(child, options, nodes_, context_);
                const bool needs_scope = !child.span() && !child.children().empty();
                box.child(needs_scope ? Element(div().id({"block", options.index}).child(std::move(element)))
                                      : std::move(element));
                // Done after drawing the child; it also clears `run_in` and the label fields,
                // which are meant for the first child alone.
                options.position = options.position.after(child);
            }
        });
    }

    const BlockRenderOptions& options_;
    LayoutDirection direction_;
    FlowPosition position_;
    const NodeContext& nodes_;
    const TextViewStyle& style_;
    Context& context_;
    float body_;
};

}  // namespace

FlowPosition FlowPosition::at(std::span<const BlockNode> blocks, size_t index, bool last) {
    return position_at(index, last, [&](size_t i) -> const BlockNode& { return blocks[i]; });
}

FlowPosition FlowPosition::after(const BlockNode& block) const {
    // A block that does not show hands on what came before it, so a heading still counts as the
    // previous block for what follows.
    if (block.is_invisible())
        return {previous, heading_level, last};
    if (const auto* heading = block.as<Heading>())
        return {Previous::Heading, heading->level};
    return {block.is<ThematicBreak>() ? Previous::ThematicBreak : Previous::Other};
}

Element render_block(const BlockNode& block, const BlockRenderOptions& options, const NodeContext& nodes,
                     Context& context) {
    return std::visit(BlockRenderer(options, nodes.direction_of(block, options.direction), nodes, context),
                      block.kind);
}

Element render_with_id(const BlockNode& block, ElementId id, FlowPosition position, const NodeContext& nodes,
                       Context& context) {
    return render_with_id(block, id, BlockRenderOptions{position}, nodes, context);
}

Element render_with_id(const BlockNode& block, ElementId id, const BlockRenderOptions& options,
                       const NodeContext& nodes, Context& context) {
    // What the block keeps between frames, such as a table's sideways scroll, is its own and not that of
    // another block that starts at the same offset of its own text.
    Element content;
    context.with_element_id(id, [&] { content = render_block(block, options, nodes, context); });
    return div().id(id).child(std::move(content));
}

Element render_root_block(const ParsedDocument& document, size_t index, const NodeContext& nodes,
                          Context& context) {
    const auto& blocks = document.blocks;
    // Invisible blocks at the end do not count, so the last one that shows leaves no gap. `index`
    // must be below the number of blocks; for the final one the range is empty and `all_of` gives
    // true.
    const bool last = std::all_of(blocks.begin() + static_cast<ptrdiff_t>(index) + 1, blocks.end(),
                                  [](const SharedBlock& block) { return block->is_invisible(); });
    // Worked out from the document alone, so top-level blocks can be drawn one by one in any
    // order.
    const auto position = position_at(index, last, [&](size_t i) -> const BlockNode& { return *blocks[i]; });
    return render_block(*blocks[index], {.position = position, .index = index}, nodes, context);
}

float body_font_size(const NodeContext& nodes, const Context& context) {
    return nodes.text_size > 0 ? nodes.text_size
                               : context.text_style().font_size_in_pixels(context.rem_size());
}

float heading_size(int level, const NodeContext& nodes, const Context& context) {
    static constexpr float fifteenths[] = {27, 20, 17, 15, 14, 13};
    const float body = body_font_size(nodes, context);
    if (const auto& size = nodes.style->heading(level).text.font_size)
        return size->to_pixels(context.rem_size(), body);
    // With a body of 15 the levels 1 to 6 give 27, 20, 17, 15, 14 and 13. A level out of range
    // takes the last.
    return body * fifteenths[level >= 1 && level <= 5 ? level - 1 : 5] / 15;
}

Length block_gap(const BlockRenderOptions& options, const NodeContext& nodes) {
    // Measured in rems, so unlike a heading's padding it does not grow with the body's size.
    return rems(options.position.last || options.no_gap ? 0 : nodes.style->block_gap);
}

Element gapped(Element element, Length gap) {
    return gap.value == 0 ? std::move(element) : div().pb(gap).child(std::move(element));
}

}  // namespace quorbin::tamsi::base::text
