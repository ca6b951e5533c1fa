/*
 * Turns the inline nodes of one block into a Paragraph: runs of text with marks, and objects such
 * as images. InlineImporter walks the nodes and pairs HTML tags among siblings, collecting nested
 * content in a paragraph of its own before the mark is put on it. Most runs carry segments that
 * lead from the shown text back to the source, so whatever changes a text later must adjust its
 * segments as well. A last pass removes blanks that are spare across node edges.
 */
#include "tamsi/base/text/markdown/inline_import.h"

#include "support/strings.h"
#include "support/utf8.h"
#include "tamsi/base/text/html/attributes.h"
#include "tamsi/base/text/html/import.h"
#include "tamsi/base/text/markdown/inline_parser.h"
#include "tamsi/base/text/markdown/scan.h"
#include "tamsi/base/text/markdown/source_segments.h"

#include <algorithm>

namespace quorbin::tamsi::base::text::markdown {

namespace {

/// Whether it belongs to a script that puts no spaces between words. Hangul is wide, but does not.
bool is_unspaced(char32_t c) {
    // Both ends of a range are included. The gap between 0xA4CF and 0xF900 is where the Hangul
    // syllables lie.
    static constexpr std::pair<char32_t, char32_t> ranges[] = {
        {0x2E80, 0x303E}, {0x3041, 0x312F}, {0x3190, 0x4DBF}, {0x4E00, 0xA4CF},   {0xF900, 0xFAFF},
        {0xFE30, 0xFE4F}, {0xFF01, 0xFF9F}, {0xFFE0, 0xFFE6}, {0x1AFF0, 0x1B2FF}, {0x20000, 0x3FFFD},
    };
    return std::ranges::any_of(ranges, [c](auto range) { return range.first <= c && c <= range.second; });
}

/// Prose on one line: runs of blanks and line ends become single spaces.
InlineNode flowed(std::string_view value) {
    std::string text;
    std::vector<Range> soft_breaks;
    for (size_t at = 0; at < value.size();) {
        const size_t end =
            skip_bytes(value, at, [](char c) { return ascii::is_blank(c) || c == '\n' || c == '\r'; });
        if (end == at) {
            // Bytes are copied singly, which leaves multi-byte characters whole, since only ASCII
            // bytes end the copying.
            text += value[at++];
            continue;
        }
        // Something other than blanks in the run means that it holds a line end. "a  \n b" becomes
        // "a b" with the soft break 1 to 2.
        const bool ends_line = !trim(slice(value, {at, end}), " \t").empty();
        const size_t start = text.size();
        // The space is left out only if both neighbours are unspaced: "漢\n字" becomes "漢字", with an
        // empty soft break at byte 3 that still records where the line ended.
        if (!ends_line || !is_unspaced(utf8::decode_before(value, at).value) ||
            !is_unspaced(utf8::decode(value, end).value))
            text += ' ';
        if (ends_line)
            soft_breaks.push_back({start, text.size()});
        at = end;
    }
    InlineNode node(std::move(text));
    node.soft_breaks = std::move(soft_breaks);
    return node;
}

/// Blanks in code stay.
void trim_leading_blanks(InlineNode& node) {
    // The cut ends where the first code mark starts: with two leading blanks and code from byte 1
    // on, one blank goes.
    size_t cut = skip_blanks(node.text, 0);
    for (const auto& [range, mark] : node.marks) {
        if (mark.code)
            cut = std::min(cut, range.start);
    }
    if (cut == 0)
        return;
    node.text = slice_from(node.text, cut);
    for (auto& marked : node.marks)
        marked.range = marked.range - cut;
    // A mark that covered only blanks that were cut has nothing left to format.
    std::erase_if(node.marks, [](const MarkedRange& marked) { return marked.range.empty(); });
    for (auto& soft_break : node.soft_breaks)
        soft_break = soft_break - cut;
    // An exact segment matches its source byte for byte, so part of it can go. Any other cannot be
    // split, and is dropped once the cut reaches into it.
    std::erase_if(node.segments, [&](const SourceSegment& s) {
        return s.exact ? s.rendered.end <= cut : s.rendered.start < cut;
    });
    for (auto& segment : node.segments) {
        // With a cut of 2, a segment shown at 0 to 5 from source byte 10 on becomes 0 to 3 from
        // byte 12 on. Segments that start after the cut keep their source.
        segment.source.start += saturating_sub(cut, segment.rendered.start);
        segment.rendered = segment.rendered - cut;
    }
}

/// Drops the blanks that start a line or follow another across the edge of a node.
void normalize_inline_boundaries(Paragraph& paragraph) {
    // True at the start, so that the paragraph itself begins without blanks.
    bool blanks_are_spare = true;
    for (auto& node : paragraph.take_inlines()) {
        if (blanks_are_spare && !node.is_object())
            trim_leading_blanks(node);
        // A node that was trimmed to nothing leaves the state as it was: blanks are still spare
        // for the next one.
        if (!node.is_object() && node.text.empty())
            continue;
        // A blank after an image or another object is kept. The text cannot be empty here, so it
        // has a last byte.
        blanks_are_spare =
            !node.is_object() && (node.is_line_break() || ascii::is_blank(node.text.view().back()));
        paragraph.push(std::move(node));
    }
}

/// Stops, and returns false, at the first block that has no inline form.
bool append_inline_html(Paragraph& paragraph, const BlockNode& block) {
    if (const auto* content = block.as<Paragraph>()) {
        paragraph.merge(*content);
        return true;
    }
    // What was appended before the block that stops the walk stays in the paragraph.
    return block.is<Container>() && std::ranges::all_of(block.children(), [&](const auto& child) {
               return append_inline_html(paragraph, child);
           });
}

// Made anew for each paragraph, so nesting and quotation levels start at zero in each.
class InlineImporter {
public:
    explicit InlineImporter(ImportContext& context) : context_(context) {}

    void add_all(Paragraph& paragraph, std::span<const SyntaxNode> nodes) {
        const auto closers = matching_close_tags(nodes);
        for (size_t i = 0; i < nodes.size(); ++i) {
            // If nodes 2 to 4 are "<b>", "x" and "</b>", the span holds those three, and the loop
            // goes on at 5. When add_element returns false it has pushed nothing, so the opening
            // tag is added alone and the content follows in later rounds. Tags nested too deeply
            // are handled in that way too.
            if (closers[i] && depth_ < max_nesting &&
                add_element(paragraph, nodes.subspan(i, *closers[i] + 1 - i)))
                i = *closers[i];
            else
                add(paragraph, nodes[i]);
        }
    }

private:
    InlineNode mapped(InlineNode shown, const SyntaxNode& node) const {
        // Segments are worked out against the final text, so any flowing has to be done before.
        shown.segments = source_segments(context_.node_source(node), shown.text, context_.span(node).start);
        return shown;
    }

    InlineNode code(const SyntaxNode& node, TextMark mark) const {
        InlineNode shown(node.value, std::move(mark));
        shown.segments =
            code_source_segments(context_.node_source(node), node.value, context_.span(node).start);
        return shown;
    }

    // Shows the source itself, signs included: for math that no hook claimed, and for footnote
    // references without a definition.
    InlineNode literal(const SyntaxNode& node) const {
        return mapped(flowed(sanitized(context_.node_source(node))), node);
    }

    InlineNode quotation_mark(std::string_view mark, const SyntaxNode& tag) const {
        InlineNode shown{SharedString(mark)};
        // The mark has no text of its own in the source, so all of it stands for the tag.
        shown.segments = {{{0, mark.size()}, context_.span(tag)}};
        return shown;
    }

    void add_nested(Paragraph& paragraph, std::span<const SyntaxNode> nodes) {
        ++depth_;
        add_all(paragraph, nodes);
        --depth_;
    }

    void add_marked(Paragraph& paragraph, std::span<const SyntaxNode> nodes, const TextMark& mark) {
        Paragraph inner;
        add_nested(inner, nodes);
        push_marked(paragraph, inner.take_inlines(), mark,
                    [](const InlineNode& node) { return node.is_line_break(); });
    }

    /// `nodes` run from an opening tag to its closing one. False if the element is not one that formats text.
    bool add_element(Paragraph& paragraph, std::span<const SyntaxNode> nodes) {
        const auto tag = *scan_html_tag(nodes.front().value);
        const auto content = nodes.subspan(1, nodes.size() - 2);
        if (tag.name == "q") {
            // Both marks are fetched at once, so the closing one fits the level of the opening
            // one. An outer quote uses level 0, and one inside it level 1.
            const auto [opening, closing] = html::quotation_marks(quote_depth_++);
            paragraph.push(quotation_mark(opening, nodes.front()));
            add_nested(paragraph, content);
            paragraph.push(quotation_mark(closing, nodes.back()));
            --quote_depth_;
            return true;
        }
        const auto mark = html::element_mark(tag.name, [&](auto name) { return tag.attribute(name); });
        // A link without an address formats nothing, so it is treated like an unknown element.
        if (!mark || (mark->link && mark->link->url.empty()))
            return false;
        add_marked(paragraph, content, *mark);
        return true;
    }

    void add_image(Paragraph& paragraph, const SyntaxNode& node, const LinkMark& target) const {
        paragraph.push_image(
            {.span = context_.span(node), .url = target.url, .title = target.title, .alt = node.value});
    }

    void add(Paragraph& paragraph, const SyntaxNode& node) {
        // A hook sees the node first and can replace any kind. It also runs before the children
        // are converted, so footnote references inside a claimed node are not counted here.
        if (auto custom = context_.claim(context_.extensions.inline_parsers, node)) {
            custom->set_inline_source(context_.node_source(node));
            return paragraph.push(InlineNode(std::move(*custom)));
        }
        using enum SyntaxKind;
        switch (node.kind) {
        case Text: return paragraph.push(mapped(flowed(node.value), node));
        case Break: return paragraph.push(mapped(SharedString("\n"), node));
        case InlineCode: return paragraph.push(code(node, {.code = true}));
        // Kept as written, without flowing, but with no code mark, so leading blanks can still be
        // trimmed at the end.
        case Expression: return paragraph.push(code(node, {}));
        case InlineMath: return paragraph.push(literal(node));
        case Emphasis: return add_marked(paragraph, node.children, {.italic = true});
        case Strong: return add_marked(paragraph, node.children, {.bold = true});
        case Delete: return add_marked(paragraph, node.children, {.strikethrough = true});
        case Link:
            return add_marked(paragraph, node.children,
                              {.link = LinkMark{.url = node.url, .title = node.title}});
        // Only the identifier is stored, with no address looked up, unlike for images below.
        case LinkReference:
            return add_marked(paragraph, node.children,
                              {.link = LinkMark{.reference = node.identifier, .title = node.label}});
        case Image: return add_image(paragraph, node, {.url = node.url, .title = node.title});
        case ImageReference:
            // Without its definition, an image has nowhere to come from.
            if (const auto target = context_.link_definitions.find(node.identifier);
                target != context_.link_definitions.end())
                add_image(paragraph, node, target->second);
            return;
        case FootnoteReference: {
            // This counts a reference and may give out the next number, so each node must be
            // converted just once and in reading order.
            auto number = context_.footnotes.refer(node.identifier, context_.span(node));
            return paragraph.push(number ? std::move(*number) : literal(node));
        }
        case SyntaxKind::Paragraph:
            // Inside a component. Its words must not run into those of the one before it.
            if (paragraph.has_content())
                paragraph.push(SharedString("\n"));
            return add_nested(paragraph, node.children);
        case Html:
            // Tags that were not paired, and comments, come here. HTML with no inline form adds
            // nothing from the point where the walk stops.
            if (const auto block = html::parse(node.value))
                append_inline_html(paragraph, *block);
            return;
        // Other kinds show nothing, unless a hook claimed them above.
        default: return;
        }
    }

    ImportContext& context_;
    size_t depth_ = 0;
    size_t quote_depth_ = 0;
};

}  // namespace

std::optional<MarkdownNode> ImportContext::claim(std::span<const MarkdownExtensions::Parser> hooks,
                                                 const SyntaxNode& node) const {
    for (const auto& hook : hooks) {
        // The first hook that gives a result wins, so their order is their priority. A hook may
        // run more than once for a node, as reread_math asks too and drops the answer. The span is
        // set here, whatever the hook put there.
        if (auto custom = hook(node, *this)) {
            custom->span = span(node);
            return custom;
        }
    }
    return std::nullopt;
}

Paragraph parse_inline_children(const SyntaxNode& parent, ImportContext& context) {
    Paragraph paragraph;
    InlineImporter(context).add_all(paragraph, parent.children);
    // Must wait until all nodes are in, because blanks are compared across their edges.
    normalize_inline_boundaries(paragraph);
    paragraph.span = context.span(parent);
    return paragraph;
}

}  // namespace quorbin::tamsi::base::text::markdown
