/*
 * Draws a block of code as a padded box of monospaced text, with syntax colours and the frame's
 * overlays on it. The colours come from the highlighter that the node context carries and are
 * cached on the block, so that later frames take them from there until they go stale. Where the
 * style asks for vertical scrolling, the box is wrapped in an outer one, and the actions or the
 * language label are added last, to whichever box is outermost.
 */
#include "tamsi/base/scroll/scrollable_mask.h"
#include "tamsi/base/scroll/scrollbar.h"
#include "tamsi/base/text/inline/inline.h"
#include "tamsi/base/text/render/highlights.h"
#include "tamsi/base/text/render/parts.h"
#include "tamsi/base/theme.h"

namespace quorbin::tamsi::base::text {

struct CachedCodeBlockHighlights {
    // Held weakly, so the cache does not keep a highlighter alive. Once it is gone, `lock` gives
    // null, which differs from the non-null highlighter that `syntax_highlights` compares with,
    // and the colours are made anew.
    CodeBlockHighlighter::weak_type highlighter;
    SharedRanges<InlineHighlight> runs;
    /// Of provisional colours, the count of parses landed when they were given.
    std::optional<std::uint64_t> provisional_in;

    bool is_current(const CodeBlockHighlighter& current) const {
        return highlighter.lock() == current &&
               (!provisional_in || *provisional_in == code_block_colours_generation());
    }
};

namespace {

SharedRanges<InlineHighlight> syntax_highlights(const CodeBlock& block,
                                                const CodeBlockHighlighter& highlighter) {
    if (!highlighter)
        return {};
    if (!block.highlights || !block.highlights->is_current(highlighter)) {
        const CodeBlockColours colours = (*highlighter)(block);
        HighlightRuns runs;
        for (const auto& [range, style] : colours.highlights) {
            // A run that reaches past the code is dropped whole, not cut: in a code of 10 bytes, 8
            // to 12 gets no colour.
            if (!range.empty() && range.end <= block.code().size())
                runs.push_back({range, {style}});
        }
        // Stays empty for final colours, which then last as long as their highlighter does.
        // Provisional ones also go stale when the generation moves on.
        std::optional<std::uint64_t> provisional_in;
        if (colours.provisional)
            provisional_in = code_block_colours_generation();
        block.highlights = std::make_shared<const CachedCodeBlockHighlights>(
            CachedCodeBlockHighlights{highlighter, combine_highlights(runs), provisional_in});
    }
    return block.highlights->runs;
}

Element code_text(const CodeBlock& block, const NodeContext& nodes) {
    const auto key = TextLeafKey::of(block.span);
    const LeafOverlays overlays(nodes, key, block.state()->leaf_key);
    // The code is one leaf, so its offsets start at 0 and `apply` needs none passed.
    const Range whole{0, block.code().size()};
    return Inline(block.state(), {},
                  overlays.apply(syntax_highlights(block, nodes.code_block_highlighter), block.code()))
        .backgrounds(overlays.backgrounds(whole))
        .reveal(nodes.reveal_at(key, whole));
}

Element language_label(const SharedString& language, const TextViewStyle& style) {
    const auto& typography = Theme::global().tokens.typography;
    return div()
        .absolute()
        .top(7_px)
        .right(0.75_rem)
        .font_family(typography.ui_font_family)
        .text_size(typography.xs.size)
        .line_height(16_px)
        .text_color(style.muted_color)
        .child(language);
}

Element actions_slot(Element actions, const TextViewStyle& style) {
    return div()
        .id("actions")
        .absolute()
        .top(0.5_rem)
        .right(0.5_rem)
        .bg(style.muted_background)
        .rounded(Theme::global().tokens.radius.md)
        .child(std::move(actions));
}

}  // namespace

Element render_code_block(const CodeBlock& block, const BlockRenderOptions& options, const NodeContext& nodes,
                          Context& context) {
    const TextViewStyle& style = *nodes.style;
    const auto& typography = Theme::global().tokens.typography;
    // Label and actions share the top right corner, so the actions, where there are any, take the
    // label's place. The label ends 7 + 16 = 23 pixels down, and the wider top padding of 28 keeps
    // the first line of code below it.
    const bool has_label = !nodes.code_block_actions && block.lang && !block.lang->empty();
    Div box = div()
                  .w_full()
                  .min_w(0_px)
                  .px(1_rem)
                  .pt(has_label ? 28_px : 14_px)
                  .pb(14_px)
                  .bg(style.muted_background)
                  .border()
                  .border_color(style.border_color)
                  .font_family(typography.mono_font_family)
                  .text_size(typography.code.size)
                  .line_height(relative(1.6F))
                  .refine_style(style.code_block)
                  .child(code_text(block, nodes));
    // The styled box becomes the scrolling child. The mask and the scrollbar are its siblings, and
    // so are the actions or label added below, so none of them moves with the code.
    if (style.code_block.layout.overflow_y == Overflow::Scroll) {
        const auto& handle =
            context.keyed_state<ScrollHandle>(block_id("codeblock-scroll", block.span, options));
        Div scrolling = std::move(box).id("scroll").track_scroll(handle);
        box = div()
                  .w_full()
                  .min_w(0_px)
                  .child(std::move(scrolling))
                  .child(ScrollableMask(Axis::Vertical, handle))
                  .child(Scrollbar(handle).axis(ScrollbarAxis::Vertical));
    }
    // Set after the wrapping, so that the id falls on the outermost box in both cases.
    box.id(block_id("codeblock", block.span, options));
    if (nodes.code_block_actions)
        box.child(actions_slot(nodes.code_block_actions(block, context), style));
    else if (has_label)
        box.child(language_label(*block.lang, style));
    // The gap is worked out from the position alone: the depth and direction in `options` do not
    // reach `block_gap`.
    return gapped(std::move(box), block_gap({options.position}, nodes));
}

}  // namespace quorbin::tamsi::base::text
