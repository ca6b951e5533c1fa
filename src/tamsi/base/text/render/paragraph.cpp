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

namespace {

std::optional<LinkMark> resolved(const std::optional<LinkMark>& link, const NodeContext& nodes) {
    return link ? nodes.link(*link) : std::nullopt;
}

/// The plugins that draw the inline objects of one flow, by name: one name is looked up once for a paragraph
/// of thousands of formulas, each of which asks for its picture, its size key and its drawing.
class InlinePlugins {
public:
    explicit InlinePlugins(const MarkdownExtensions& extensions) : extensions_(extensions) {}

    /// Null where none is registered under `name`.
    const std::shared_ptr<const MarkdownPlugin>* of(std::string_view name) {
        if (!looked_up_ || name != name_) {
            const auto found = extensions_.inline_renderers.find(name);
            plugin_ = found == extensions_.inline_renderers.end() ? nullptr : &found->second;
            name_ = name;
            looked_up_ = true;
        }
        return plugin_;
    }

private:
    const MarkdownExtensions& extensions_;
    /// Held by the node it was last looked up for, which outlives the lookups of the flow.
    std::string_view name_;
    const std::shared_ptr<const MarkdownPlugin>* plugin_ = nullptr;
    bool looked_up_ = false;
};

/// What the object of node `held` shows, in the style and with the links of `nodes`.
std::shared_ptr<const ObjectFace> face_of(const Inlines::Shared& held, const NodeContext& nodes,
                                          InlinePlugins& plugins) {
    const InlineNode& node = *held;
    const TextMark mark = node.merged_mark();
    const MarkdownNode& custom = *node.custom;
    const std::shared_ptr<const MarkdownPlugin>* plugin = plugins.of(custom.name.view());
    auto face = std::make_shared<ObjectFace>(ObjectFace{
        .style = mark_highlight(mark, nodes.style).style,
        .text = node.text,
        .selection_text = custom.stand_in.value_or(node.text),
        .link = resolved(mark.link, nodes),
        .picture = plugin ? (*plugin)->inline_picture(custom) : std::nullopt,
    });
    // An object of no plugin's renders nothing and has no size of its own: its text stands in for it.
    if (!face->picture && plugin) {
        // It holds the node, not a copy of it: a paragraph draws thousands of chips.
        face->render = [held, plugin = *plugin](const InlineRenderContext& run, Context& context) {
            return plugin->render_inline(*held->custom, run, context);
        };
        // As `MarkdownExtensions::size_key` gives it.
        if (std::string key = (*plugin)->size_key(custom); !key.empty())
            face->size_key = std::string(custom.name.view()).append(1, '\0').append(key);
    }
    if (face->link)
        add_link_look(face->style, *nodes.style);
    return face;
}

}  // namespace

/// A paragraph cut at its objects, with its marks turned into highlights.
struct ParagraphPieces {
    struct Piece {
        SharedString text;
        SharedRanges<InlineHighlight> highlights;
        SharedRanges<LinkMark> links;
        /// The index of the object that follows it. The last piece has none.
        std::optional<size_t> object;
        /// What that object shows, where the cut keeps it: null for an image.
        std::shared_ptr<const ObjectFace> face;
        /// The index of its first node.
        size_t first_node = 0;
        /// Where its links end in `links`.
        size_t links_end = 0;
        bool has_several_sizes = false;
    };

    RenderStyle style;
    /// Where it keeps the faces of its objects, the plugins that made them.
    SharedExtensions extensions;
    std::vector<Piece> pieces;
    /// Each link as it is written, and what it resolved to, of its text and of the objects whose faces it
    /// keeps.
    std::vector<std::pair<LinkMark, std::optional<LinkMark>>> links;
    bool has_several_sizes = false;

    bool is_current(const NodeContext& nodes) const {
        return style.is_current(nodes.style) && (!extensions || extensions == nodes.extensions) &&
               std::ranges::all_of(links,
                                   [&](const auto& link) { return nodes.link(link.first) == link.second; });
    }
};

namespace {

/// Adds to `built` the pieces of the nodes of `paragraph` from `first` on: up to its end, or with `until`,
/// up to the object that is node `until - 1`.
void cut_nodes(const Paragraph& paragraph, const NodeContext& nodes, size_t first,
               std::optional<size_t> until, ParagraphPieces& built) {
    std::string text;
    HighlightRuns highlights;
    RangedList<LinkMark> links;
    size_t first_node = first;
    bool several_sizes = false;
    std::optional<InlinePlugins> plugins;
    const auto end_piece = [&](std::optional<size_t> object, std::shared_ptr<const ObjectFace> face) {
        built.pieces.push_back({std::exchange(text, {}), combine_highlights(std::exchange(highlights, {})),
                                std::exchange(links, {}), object, std::move(face), first_node,
                                built.links.size(), std::exchange(several_sizes, false)});
        built.has_several_sizes |= built.pieces.back().has_several_sizes;
    };
    const Inlines inlines = paragraph.inlines();
    for (size_t i = first; i < until.value_or(inlines.size()); ++i) {
        const InlineNode& node = inlines[i];
        if (node.is_object()) {
            std::shared_ptr<const ObjectFace> face;
            if (built.extensions && !node.image) {
                face = face_of(inlines.shared(i), nodes,
                               plugins ? *plugins : plugins.emplace(*nodes.extensions));
                // Its link, with those of the text before it, is the piece's.
                if (const auto link = node.merged_mark().link)
                    built.links.emplace_back(*link, nodes.link(*link));
            }
            end_piece(i, std::move(face));
            first_node = i + 1;
            continue;
        }
        for (const auto& [range, mark] : node.marks) {
            if (range.empty() || mark == TextMark())
                continue;
            several_sizes |= mark.code || mark.script;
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
    if (!until)
        end_piece(std::nullopt, nullptr);
}

/// From this many nodes on, a paragraph's last cut is kept for the next one, with the faces of its objects.
constexpr size_t least_nodes_kept = 256;

ParagraphPieces build_pieces(const Paragraph& paragraph, const NodeContext& nodes) {
    ParagraphPieces built{RenderStyle(nodes.style)};
    if (paragraph.inlines().size() >= least_nodes_kept)
        built.extensions = nodes.extensions;
    cut_nodes(paragraph, nodes, 0, std::nullopt, built);
    return built;
}

/// A long paragraph as it was last cut into pieces, with the nodes it was cut from, which hold them alive.
/// It holds the paragraph's list of them whole, as a copy does: a paragraph of thousands of nodes is cut at
/// every key, and taking each node again would touch every one of them twice a key.
struct LastCut {
    Paragraph nodes;
    std::shared_ptr<const ParagraphPieces> pieces;
};

/// The last few, for the next cut of a paragraph made again after an edit, which shares with its last build
/// the nodes that the edit did not reach: the pieces of those are taken as they were. An Enter that parts a
/// paragraph makes two that each share one end with it, and the Backspace that joins them again one that
/// shares its start with the first and its end with the second, so the whole one is kept beside its halves.
std::vector<LastCut>& last_cuts() {
    thread_local std::vector<LastCut> cuts;
    return cuts;
}

constexpr size_t most_cuts_kept = 3;

/// `paragraph` cut from the pieces of `front` that hold only nodes it shares at its start, those of `back`
/// that hold only nodes it shares at its end, and the nodes between cut anew: as `build_pieces` would cut
/// it. The two may be one cut, or either none. None where the style or what a kept link resolves to changed
/// since.
std::optional<ParagraphPieces> cut_again(const Paragraph& paragraph, const NodeContext& nodes,
                                         const LastCut* front, const LastCut* back) {
    const auto usable = [&](const LastCut* last) {
        return !last ||
               (last->pieces->style.is_current(nodes.style) && last->pieces->extensions == nodes.extensions);
    };
    if (!usable(front) || !usable(back) || (!front && !back))
        return std::nullopt;
    const Inlines now = paragraph.inlines();
    size_t same_start = 0;
    if (front) {
        const Inlines then = front->nodes.inlines();
        const size_t shorter = std::min(now.size(), then.size());
        while (same_start < shorter && now.shared(same_start) == then.shared(same_start))
            ++same_start;
    }
    size_t same_end = 0;
    size_t then_size = 0;
    if (back) {
        const Inlines then = back->nodes.inlines();
        then_size = then.size();
        // What the start took is not taken again at the end, of the paragraph or of the cut it came from.
        const size_t most = std::min(now.size() - same_start, then.size() - (back == front ? same_start : 0));
        while (same_end < most &&
               now.shared(now.size() - 1 - same_end) == then.shared(then.size() - 1 - same_end))
            ++same_end;
    }

    // The pieces kept before: those that end in an object the edit left. After: those whose nodes the edit
    // left, which stand `shift` nodes from where they stood, after whichever object stands before them now.
    static const std::vector<ParagraphPieces::Piece> none;
    const auto& before = front ? front->pieces->pieces : none;
    const auto& after = back ? back->pieces->pieces : none;
    size_t kept_before = 0;
    while (kept_before < before.size() && before[kept_before].object &&
           *before[kept_before].object < same_start)
        ++kept_before;
    size_t kept_after = after.size();
    const size_t after_from = back == front ? kept_before : 0;
    while (kept_after > after_from && after[kept_after - 1].first_node >= then_size - same_end)
        --kept_after;
    const auto shift = static_cast<std::ptrdiff_t>(now.size()) - static_cast<std::ptrdiff_t>(then_size);

    ParagraphPieces built{RenderStyle(nodes.style),
                          front ? front->pieces->extensions : back->pieces->extensions};
    built.pieces.reserve(std::max(before.size(), after.size()) + 2);
    using Links = std::vector<std::pair<LinkMark, std::optional<LinkMark>>>;
    const auto links_to = [](const std::vector<ParagraphPieces::Piece>& pieces, size_t count) {
        return count == 0 ? size_t{0} : pieces[count - 1].links_end;
    };
    const auto still_resolve = [&](const Links& links, size_t from, size_t to) {
        return std::all_of(links.begin() + static_cast<std::ptrdiff_t>(from),
                           links.begin() + static_cast<std::ptrdiff_t>(to),
                           [&](const auto& link) { return nodes.link(link.first) == link.second; });
    };
    if ((front && !still_resolve(front->pieces->links, 0, links_to(before, kept_before))) ||
        (back &&
         !still_resolve(back->pieces->links, links_to(after, kept_after), back->pieces->links.size())))
        return std::nullopt;
    const auto take = [&](const ParagraphPieces& from, size_t index, std::ptrdiff_t by) {
        ParagraphPieces::Piece piece = from.pieces[index];
        const size_t links_from = links_to(from.pieces, index);
        built.links.insert(built.links.end(), from.links.begin() + static_cast<std::ptrdiff_t>(links_from),
                           from.links.begin() + static_cast<std::ptrdiff_t>(piece.links_end));
        piece.first_node = static_cast<size_t>(static_cast<std::ptrdiff_t>(piece.first_node) + by);
        if (piece.object)
            piece.object = static_cast<size_t>(static_cast<std::ptrdiff_t>(*piece.object) + by);
        piece.links_end = built.links.size();
        built.has_several_sizes |= piece.has_several_sizes;
        built.pieces.push_back(std::move(piece));
    };
    for (size_t index = 0; index < kept_before; ++index)
        take(*front->pieces, index, 0);
    const size_t first = kept_before == 0 ? 0 : *before[kept_before - 1].object + 1;
    if (kept_after == after.size()) {
        cut_nodes(paragraph, nodes, first, std::nullopt, built);
        return built;
    }
    const auto until = static_cast<size_t>(static_cast<std::ptrdiff_t>(after[kept_after].first_node) + shift);
    // The pieces cut anew end in the object that stands before those kept after.
    if (until < first || (until > 0 && !now[until - 1].is_object()))
        return std::nullopt;
    cut_nodes(paragraph, nodes, first, until, built);
    for (size_t index = kept_after; index < after.size(); ++index)
        take(*back->pieces, index, shift);
    return built;
}

std::shared_ptr<const ParagraphPieces> cut(const Paragraph& paragraph, const NodeContext& nodes) {
    const Inlines inlines = paragraph.inlines();
    if (inlines.size() < least_nodes_kept)
        return std::make_shared<const ParagraphPieces>(build_pieces(paragraph, nodes));
    std::vector<LastCut>& cuts = last_cuts();
    // The latest cut that shares both ends with it, the same paragraph before an edit; else the latest that
    // shares its start and the latest that shares its end.
    const auto shares = [&](const LastCut& last, bool at_start) {
        const Inlines then = last.nodes.inlines();
        return at_start ? then.shared(0) == inlines.shared(0)
                        : then.shared(then.size() - 1) == inlines.shared(inlines.size() - 1);
    };
    const LastCut* front = nullptr;
    const LastCut* back = nullptr;
    const LastCut* both = nullptr;
    for (const LastCut& last : cuts | std::views::reverse) {
        const bool at_start = shares(last, true);
        const bool at_end = shares(last, false);
        if (at_start && at_end && !both)
            both = &last;
        if (at_start && !front)
            front = &last;
        if (at_end && !back)
            back = &last;
    }
    if (both)
        front = back = both;
    std::optional<ParagraphPieces> built;
    if (front || back)
        built = cut_again(paragraph, nodes, front, back);
    auto pieces =
        std::make_shared<const ParagraphPieces>(built ? std::move(*built) : build_pieces(paragraph, nodes));
    // The paragraph as it was before this edit goes; a paragraph parted or joined keeps the ones it was cut
    // from, for the other half, until the cuts made since push them out.
    if (both)
        cuts.erase(cuts.begin() + (both - cuts.data()));
    Paragraph held = Paragraph::sharing_nodes(paragraph);
    held.render_cache.reset();
    cuts.push_back({std::move(held), std::move(pieces)});
    if (cuts.size() > most_cuts_kept)
        cuts.erase(cuts.begin());
    return cuts.back().pieces;
}

const ParagraphPieces& pieces_of(const Paragraph& paragraph, const NodeContext& nodes) {
    if (!paragraph.render_cache || !paragraph.render_cache->is_current(nodes))
        paragraph.render_cache = cut(paragraph, nodes);
    return *paragraph.render_cache;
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

std::vector<InlineFlowItem> flow_items(const Paragraph& paragraph, const ParagraphPieces& cut,
                                       std::optional<TextLeafKey> key, const NodeContext& nodes) {
    const LeafOverlays overlays(nodes, key, paragraph.leaf_key());
    InlinePlugins plugins(*nodes.extensions);
    std::vector<InlineFlowItem> items = room_for_flow_items(2 * cut.pieces.size());
    items.reserve(2 * cut.pieces.size());
    size_t offset = 0;
    size_t editor_offset = 0;
    for (const auto& piece : cut.pieces) {
        // The node of an object whose face the cut keeps is not read: a long paragraph has thousands.
        const InlineNode* node = piece.object && !piece.face ? &paragraph.inlines()[*piece.object] : nullptr;
        const SharedInlineState state = piece.object ? paragraph.run_state(*piece.object) : paragraph.state();
        state->text = piece.text;
        const Range range = Range::sized(offset, piece.text.size());
        if (!range.empty()) {
            items.emplace_back(
                FlowText{piece.text, overlays.apply(piece.highlights, piece.text, offset, editor_offset),
                         piece.links, overlays.backgrounds(range), state, nodes.reveal_at(key, range)});
        }
        if (!piece.object)
            break;
        const Range place = Range::sized(editor_offset + range.size(), leaf_object_length);
        size_t object_length = 0;
        if (node && node->image) {
            items.emplace_back(flow_image(*node->image, nodes));
            object_length = node->text.size();
        } else {
            const size_t index = *piece.object;
            std::shared_ptr<const ObjectFace> face =
                piece.face ? piece.face : face_of(paragraph.inlines().shared(index), nodes, plugins);
            object_length = face->text.size();
            HighlightStyle style = face->style;
            refine_field(style.color, overlays.foreground(place));
            items.emplace_back(FlowObject{std::move(face), style, paragraph.selected(index), index});
        }
        offset = range.end + object_length;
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
