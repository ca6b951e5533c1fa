#include "tamsi/base/text/render/paragraph.h"

#include "platform/element/div.h"
#include "platform/window/context.h"
#include "tamsi/base/text/inline/editor_sink.h"
#include "tamsi/base/text/inline/inline.h"
#include "tamsi/base/text/inline/inline_flow.h"
#include "tamsi/base/text/inline/inline_image.h"
#include "tamsi/base/text/render/block.h"
#include "tamsi/base/text/render/highlights.h"

#include <algorithm>
#include <ranges>
#include <utility>

namespace quorbin::tamsi::base::text {

/// A paragraph cut at its objects, with its marks turned into highlights.
struct ParagraphPieces {
    struct Piece {
        SharedString text;
        SharedRanges<InlineHighlight> highlights;
        SharedRanges<LinkMark> links;
        /// The index of the object that follows it. The last piece has none.
        std::optional<size_t> object;
    };

    RenderStyle style;
    std::vector<Piece> pieces;
    /// Each link as it is written, and what it resolved to.
    std::vector<std::pair<LinkMark, std::optional<LinkMark>>> links;
    bool has_several_sizes = false;

    bool is_current(const NodeContext& nodes) const {
        return style.is_current(nodes.style) && std::ranges::all_of(links, [&](const auto& link) {
                   return nodes.link(link.first) == link.second;
               });
    }
};

namespace {

ParagraphPieces build_pieces(const Paragraph& paragraph, const NodeContext& nodes) {
    ParagraphPieces built{RenderStyle(nodes.style)};
    std::string text;
    HighlightRuns highlights;
    RangedList<LinkMark> links;
    const auto end_piece = [&](std::optional<size_t> object) {
        built.pieces.push_back({std::exchange(text, {}), combine_highlights(std::exchange(highlights, {})),
                                std::exchange(links, {}), object});
    };
    for (size_t i = 0; i < paragraph.inlines().size(); ++i) {
        const InlineNode& node = paragraph.inlines()[i];
        if (node.is_object()) {
            end_piece(i);
            continue;
        }
        for (const auto& [range, mark] : node.marks) {
            if (range.empty() || mark == TextMark())
                continue;
            built.has_several_sizes |= mark.code || mark.script;
            auto& highlight =
                highlights.emplace_back(Ranged{range + text.size(), mark_highlight(mark, nodes.style)});
            if (!mark.link)
                continue;
            if (const auto& link = built.links.emplace_back(*mark.link, nodes.link(*mark.link)).second) {
                add_link_look(highlight.value.style, *nodes.style);
                links.push_back({highlight.range, *link});
            }
        }
        text += node.text;
    }
    end_piece(std::nullopt);
    return built;
}

const ParagraphPieces& pieces_of(const Paragraph& paragraph, const NodeContext& nodes) {
    if (!paragraph.render_cache || !paragraph.render_cache->is_current(nodes))
        paragraph.render_cache = std::make_shared<const ParagraphPieces>(build_pieces(paragraph, nodes));
    return *paragraph.render_cache;
}

std::optional<LinkMark> resolved(const std::optional<LinkMark>& link, const NodeContext& nodes) {
    return link ? nodes.link(*link) : std::nullopt;
}

FlowImage flow_image(const ImageNode& image, const NodeContext& nodes) {
    return {
        .source = nodes.image_resolver ? nodes.image_resolver(image.url) : ImageSource::url(image.url),
        .width = image.width,
        .height = image.height,
        .align = image.align.value_or(VerticalAlign::Baseline),
        .alt = image.alt.value_or(SharedString()),
        .link = resolved(image.link, nodes),
        .span = image.span,
    };
}

FlowObject flow_object(const InlineNode& node, size_t number, std::shared_ptr<bool> selected,
                       const NodeContext& nodes) {
    const TextMark mark = node.merged_mark();
    FlowObject object{
        .style = mark_highlight(mark, nodes.style).style,
        .text = node.text,
        .selection_text = node.custom->stand_in.value_or(node.text),
        .link = resolved(mark.link, nodes),
        .picture = nodes.extensions->inline_picture(*node.custom),
        .selected = std::move(selected),
        .number = number,
    };
    if (!object.picture) {
        object.render = [custom = *node.custom, extensions = nodes.extensions](const InlineRenderContext& run,
                                                                               Context& context) {
            return extensions->render_inline(custom, run, context);
        };
        object.size_key = nodes.extensions->size_key(*node.custom);
    }
    if (object.link)
        add_link_look(object.style, *nodes.style);
    return object;
}

std::vector<InlineFlowItem> flow_items(const Paragraph& paragraph, const ParagraphPieces& cut,
                                       std::optional<TextLeafKey> key, const NodeContext& nodes) {
    const LeafOverlays overlays(nodes, key, paragraph.leaf_key());
    std::vector<InlineFlowItem> items = room_for_flow_items(2 * cut.pieces.size());
    items.reserve(2 * cut.pieces.size());
    size_t offset = 0;
    size_t editor_offset = 0;
    for (const auto& piece : cut.pieces) {
        const InlineNode* node = piece.object ? &paragraph.inlines()[*piece.object] : nullptr;
        const SharedInlineState state = node ? paragraph.run_state(*piece.object) : paragraph.state();
        state->text = piece.text;
        const Range range = Range::sized(offset, piece.text.size());
        if (!range.empty()) {
            items.emplace_back(
                FlowText{piece.text, overlays.apply(piece.highlights, piece.text, offset, editor_offset),
                         piece.links, overlays.backgrounds(range), state, nodes.reveal_at(key, range)});
        }
        if (!node)
            break;
        const Range place = Range::sized(editor_offset + range.size(), leaf_object_length);
        if (node->image) {
            items.emplace_back(flow_image(*node->image, nodes));
        } else {
            auto object = flow_object(*node, *piece.object, paragraph.selected(*piece.object), nodes);
            refine_field(object.style.color, overlays.foreground(place));
            items.emplace_back(std::move(object));
        }
        offset = range.end + node->text.size();
        editor_offset = place.end;
    }
    return items;
}

/// Where the first `count` inline nodes of `paragraph` end, in the offsets of the flow made of its pieces:
/// each piece holds the text of the nodes up to its object, which is one byte of the flow.
size_t flow_offset_after(const Paragraph& paragraph, const ParagraphPieces& cut, size_t count) {
    const Inlines nodes = paragraph.inlines();
    size_t flow_offset = 0;
    size_t node = 0;
    for (const auto& piece : cut.pieces) {
        const size_t object = piece.object.value_or(nodes.size());
        if (count <= object) {
            for (; node < count; ++node)
                flow_offset += nodes[node].text.size();
            return flow_offset;
        }
        flow_offset += piece.text.size() + 1;
        node = object + 1;
    }
    return flow_offset;
}

/// Where `LeafIdsFrom` counts leaves' element ids from; 0 outside it.
LeafKey leaf_ids_from = 0;

ElementId paragraph_id(const Paragraph& paragraph, std::optional<TextLeafKey> key) {
    if (const auto leaf = paragraph.leaf_key())
        return {"editor-leaf", *leaf - leaf_ids_from};
    if (key)
        return ElementId("leaf", key->start).child(key->ordinal);
    return {"p", reinterpret_cast<std::uintptr_t>(paragraph.state().get())};
}

/// Null unless one image is all that the paragraph holds.
const ImageNode* lone_image(const Paragraph& paragraph, const ParagraphPieces& cut) {
    if (cut.pieces.size() != 2 || !cut.pieces[0].text.empty() || !cut.pieces[1].text.empty() ||
        paragraph.leaf_key())
        return nullptr;
    const auto& image = paragraph.inlines()[*cut.pieces[0].object].image;
    return image ? &*image : nullptr;
}

Element render_image(FlowImage image, ElementId id, const NodeContext& nodes, TextAlign align) {
    ImageElement picture = img(image.source).id("image").max_w(full_length).with_fallback([alt = image.alt] {
        return Element(BrokenImage{alt});
    });
    picture.style().layout.size = {image.width, image.height};
    Div row = div().id(id).flex_row().items_start();
    if (align != TextAlign::Left)
        row.style().layout.justify_content =
            align == TextAlign::Center ? Distribution::Center : Distribution::End;
    return std::move(row).child(image.link
                                    ? linked_image(std::move(picture), image.link->url, nodes.on_link_click)
                                    : std::move(picture));
}

}  // namespace

LeafIdsFrom::LeafIdsFrom(LeafKey first) : outer_(std::exchange(leaf_ids_from, first)) {}

LeafIdsFrom::~LeafIdsFrom() {
    leaf_ids_from = outer_;
}

Element render_paragraph(const Paragraph& paragraph, std::optional<TextLeafKey> key, const NodeContext& nodes,
                         const Context& context, float run_in, LeadingLabel label) {
    const ParagraphPieces& cut = pieces_of(paragraph, nodes);
    const bool labelled = label.nodes > 0 && paragraph.has_content();
    const auto* image = run_in > 0 || labelled ? nullptr : lone_image(paragraph, cut);
    if (image)
        return render_image(flow_image(*image, nodes), paragraph_id(paragraph, key), nodes,
                            context.text_style().text_align);
    // Only a flow leaves room on its first line, or sets a label out before it.
    if (cut.pieces.size() > 1 || cut.has_several_sizes || run_in > 0 || labelled) {
        return InlineFlow{
            paragraph_id(paragraph, key),
            flow_items(paragraph, cut, key, nodes),
            nodes.on_link_click,
            paragraph.leaf_key(),
            run_in,
            paragraph.direction(),
            labelled ? std::optional(FlowLabel{flow_offset_after(paragraph, cut, label.nodes), label.column})
                     : std::nullopt};
    }
    const auto& piece = cut.pieces.front();
    // An editor needs somewhere to put its caret.
    if (piece.text.empty() && !paragraph.leaf_key())
        return div();
    paragraph.state()->text = piece.text;
    const LeafOverlays overlays(nodes, key, paragraph.leaf_key());
    const Range whole{0, piece.text.size()};
    return Inline(paragraph.state(), piece.links, overlays.apply(piece.highlights, piece.text),
                  nodes.on_link_click)
        .in_one_paragraph(paragraph.direction())
        .backgrounds(overlays.backgrounds(whole))
        .reveal(nodes.reveal_at(key, whole));
}

std::vector<InlineFlowItem> inline_flow_items(const Paragraph& paragraph, std::optional<TextLeafKey> key,
                                              const NodeContext& nodes) {
    return flow_items(paragraph, pieces_of(paragraph, nodes), key, nodes);
}

}  // namespace quorbin::tamsi::base::text
