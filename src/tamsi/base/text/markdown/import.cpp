/*
 * Turns Markdown text into a document of blocks, and tells how much of it must be read again when
 * text is appended. The syntax tree is first rewritten in place: doubtful math is read again as
 * text, link definitions are gathered and footnotes taken out. Then the top-level nodes are
 * converted in order, with hooks asked before the built-in kinds, and the footnote section goes
 * last. One ImportContext carries the definitions and the footnote numbers through all of this, so
 * the order of the conversions shows in the result.
 */
#include "tamsi/base/text/markdown/import.h"

#include "support/strings.h"
#include "tamsi/base/text/html/attributes.h"
#include "tamsi/base/text/html/import.h"
#include "tamsi/base/text/markdown/inline_import.h"
#include "tamsi/base/text/markdown/scan.h"
#include "tamsi/base/text/markdown/source_segments.h"

#include <algorithm>

namespace quorbin::tamsi::base::text::markdown {

namespace {

SyntaxOptions syntax_options(const MarkdownExtensions& extensions) {
    return {.html = !extensions.disable_html, .mdx = extensions.mdx, .frontmatter = extensions.frontmatter};
}

void shift_positions(SyntaxNode& node, size_t offset) {
    node.range = node.range + offset;
    for (auto& child : node.children)
        shift_positions(child, offset);
}

/// Two prices in a sentence make a formula of all between them. If that holds other markup, and no hook wants
/// it, this is what it reads as without math; else nothing.
std::vector<SyntaxNode> reread_math(const SyntaxNode& math, const ImportContext& context) {
    // In "$5 or *maybe* $6" the parser sees the formula "$5 or *maybe* $". It holds a "*", so it
    // is read again and gives text, an emphasis and text.
    const auto source = context.node_source(math);
    const bool has_markup = source.find_first_of("!&*<[\\_`~") != source.npos || source.contains("://") ||
                            source.contains("www.");
    // An empty result tells the caller to keep the node as it is.
    if (!has_markup || context.claim(context.extensions.inline_parsers, math))
        return {};
    auto options = syntax_options(context.extensions);
    // With math on, the source would only give the same formula again.
    options.math = false;
    auto blocks = parse_syntax(source, options).children;
    // If nothing but text comes out, the formula stays, since an unclaimed one is shown as its
    // source anyway.
    if (blocks.size() != 1 || blocks.front().kind != SyntaxKind::Paragraph ||
        std::ranges::all_of(blocks.front().children,
                            [](const auto& node) { return node.kind == SyntaxKind::Text; }))
        return {};
    // The second parse counted from the start of the formula; the rest of the tree counts from the
    // start of the source.
    shift_positions(blocks.front(), math.range.start);
    return std::move(blocks.front().children);
}

void flatten_unclaimed_math(SyntaxNode& parent, const ImportContext& context) {
    // The list of children is rebuilt, because one formula can turn into several siblings.
    for (auto& child : std::exchange(parent.children, {})) {
        flatten_unclaimed_math(child, context);
        auto reread =
            child.kind == SyntaxKind::InlineMath ? reread_math(child, context) : std::vector<SyntaxNode>();
        if (reread.empty())
            parent.children.push_back(std::move(child));
        std::ranges::move(reread, std::back_inserter(parent.children));
    }
}

void collect_definitions(const SyntaxNode& node, LinkDefinitions& definitions) {
    // try_emplace keeps the first definition of an identifier, in document order.
    if (node.kind == SyntaxKind::Definition)
        definitions.try_emplace(node.identifier, LinkMark{node.url, node.identifier, node.title});
    for (const auto& child : node.children)
        collect_definitions(child, definitions);
}

BlockNode convert(const SyntaxNode& node, ImportContext& context);

Blocks convert_children(const SyntaxNode& node, ImportContext& context) {
    Blocks blocks;
    blocks.reserve(node.children.size());
    for (const auto& child : node.children)
        blocks.push_back(convert(child, context));
    return blocks;
}

// An info of "cpp title=x" gives the word "cpp" and the meta "title=x". Parts that are empty are
// stored as none, not as empty strings.
CodeBlock code_block(const SyntaxNode& node, std::string_view info, const ImportContext& context) {
    const auto unless_empty = [](std::string_view text) {
        return text.empty() ? std::nullopt : std::optional<SharedString>(text);
    };
    const size_t word = info.find_first_of(" \t");
    CodeBlock code(node.value, unless_empty(slice_to(info, word)), context.span(node));
    code.meta = unless_empty(trim(slice_from(info, word)));
    if (node.kind != SyntaxKind::FrontMatter)
        code.segments = code_source_segments(context.node_source(node), node.value, code.span->start);
    return code;
}

Table table_block(const SyntaxNode& node, ImportContext& context) {
    Table table{.aligns = node.aligns, .span = context.span(node)};
    for (const auto& row : node.children) {
        auto& cells = table.rows.emplace_back();
        // The column count is that of `aligns`: with three columns, a row of five cells loses the
        // last two, and a row of two stays at two.
        for (const auto& cell :
             std::span(row.children).first(std::min(row.children.size(), node.aligns.size())))
            cells.push_back({parse_inline_children(cell, context)});
    }
    return table;
}

// HTML that does not parse is shown as its own text. The result is a Container in both cases,
// which reparse_start relies on to find "div" tags.
BlockNode html_block(const SyntaxNode& node, Span span) {
    auto parsed = html::parse(node.value);
    Container container{.span = span};
    container.children.push_back(parsed ? std::move(*parsed) : Paragraph(node.value));
    return container;
}

BlockNode convert(const SyntaxNode& node, ImportContext& context) {
    // Hooks come before the switch, so they can replace the conversion of any kind of block, along
    // with its children.
    if (auto custom = context.claim(context.extensions.block_parsers, node))
        return CustomBlock{std::move(*custom)};
    const Span span = context.span(node);
    switch (node.kind) {
    case SyntaxKind::Blockquote: return Blockquote{convert_children(node, context), span};
    case SyntaxKind::List:
        return ListBlock{convert_children(node, context), node.number.has_value(), node.number, span};
    case SyntaxKind::ListItem:
        return ListItem{.children = convert_children(node, context),
                        .spread = node.spread,
                        .checked = node.checked,
                        .checkbox_span =
                            node.checked ? std::optional(node.checkbox + context.offset) : std::nullopt,
                        .span = span};
    case SyntaxKind::Paragraph:
    case SyntaxKind::ComponentBlock: return parse_inline_children(node, context);
    case SyntaxKind::Heading:
        // A heading must carry its level in `number`; the optional is read unchecked.
        return Heading{parse_inline_children(node, context), static_cast<int>(*node.number), span};
    case SyntaxKind::Table: return table_block(node, context);
    case SyntaxKind::Code:
    case SyntaxKind::FrontMatter: return code_block(node, node.info, context);
    case SyntaxKind::Math: return code_block(node, "", context);
    case SyntaxKind::ExpressionBlock: return code_block(node, "mdx", context);
    case SyntaxKind::HtmlBlock: return html_block(node, span);
    case SyntaxKind::ThematicBreak: return ThematicBreak{span};
    case SyntaxKind::Definition: return Definition{node.identifier, node.url, node.title, span};
    // Kinds with no form of their own still give a block with a span, which reparse_start reads
    // from each block.
    default: return EmptyBlock{span};
    }
}

/// If the first line of the quote is "[!NAME]" and that names a surface, removes the line and returns the
/// name.
std::optional<SharedString> take_surface_marker(SyntaxNode& quote, const ImportContext& context) {
    if (quote.kind != SyntaxKind::Blockquote || quote.children.empty() ||
        quote.children.front().kind != SyntaxKind::Paragraph || quote.children.front().children.empty())
        return std::nullopt;
    auto& paragraph = quote.children.front();
    auto& inlines = paragraph.children;
    auto& first = inlines.front();
    // A quote of "[!NOTE]" and "text" on two lines has the first value "[!NOTE]\ntext". The line
    // is 7 bytes long, so the slice from 2 to 6 is "NOTE". Comparing with the source rules out a
    // bracket that was escaped, as in "\[!NOTE]", whose value looks the same.
    const auto line = first_line(first.value);
    if (first.kind != SyntaxKind::Text || !line.starts_with("[!") || !line.ends_with(']') ||
        !context.node_source(first).starts_with(line))
        return std::nullopt;
    auto name = context.extensions.block_surface_name(slice(line, {2, line.size() - 1}));
    // The marker must fill its line. Either the value itself goes on after a line end, or the text
    // is the last inline, or a hard break follows; "[!NOTE]*x*" is none of these.
    const bool goes_on = line.size() < first.value.size();
    if (!name || (!goes_on && inlines.size() > 1 && inlines[1].kind != SyntaxKind::Break))
        return std::nullopt;

    // The extra byte is the line end; where there is none, erase stops at the end of the string.
    first.value.erase(0, line.size() + 1);
    if (first.value.empty()) {
        // A hard break that ended the marker line goes too, or the body would begin with an empty
        // line.
        inlines.erase(inlines.begin(), inlines.begin() + (goes_on || inlines.size() == 1 ? 1 : 2));
    } else {
        // The range has to follow the value past the marker and the quote sign of the next line.
        // In "> [!NOTE]\n> text" it moves from 2 to 12, where "text" starts. The ">" is skipped
        // only if present, as a lazy continuation line has none.
        const size_t indented = skip_blanks(context.source, line_end(context.source, first.range.start) + 1);
        const size_t text =
            skip_blanks(context.source, indented + (byte_at(context.source, indented) == '>'));
        first.range.start = first.range.clamp(text);
    }
    // A marker that was a whole paragraph leaves nothing, so that paragraph goes as well.
    if (inlines.empty())
        quote.children.erase(quote.children.begin());
    else
        paragraph.range.start = inlines.front().range.start;
    return name;
}

/// The "div" tags that stand alone between the top-level blocks, and align those.
class DivRegions {
public:
    /// Whether the HTML block opens or closes a region.
    bool read(std::string_view html) {
        html = trim(html);
        if (ascii::equals_ignoring_case(html, "</div>")) {
            // A closing tag with no open region still counts as read, and changes nothing.
            if (!aligns_.empty())
                aligns_.pop_back();
            return true;
        }
        const auto tag = scan_html_tag(html);
        // A block that also holds "</div" closes itself, so it opens no region for the blocks
        // after it.
        if (!tag || tag->name != "div" || ascii::find_ignoring_case(html, "</div"))
            return false;
        // Without an "align" of its own, a region takes that of the region around it. An entry is
        // pushed even if there is none, so that each closing tag pops its own opening one.
        aligns_.push_back(html::block_align(tag->attribute("align")).or_else([&] { return align(); }));
        return true;
    }

    std::optional<TextAlign> align() const { return aligns_.empty() ? std::nullopt : aligns_.back(); }

private:
    // One entry for each open region, the innermost last.
    std::vector<std::optional<TextAlign>> aligns_;
};

BlockNode convert_top_level(SyntaxNode& node, DivRegions& regions, ImportContext& context) {
    // This edits the node, so it must run before the children and the span are read.
    const auto surface = take_surface_marker(node, context);
    auto block = surface ? Surface{convert_children(node, context), *surface, context.span(node)}
                         : convert(node, context);
    // Every HTML block is read here, also one that a hook has claimed, to keep the regions in
    // step. The tags themselves stay outside the aligned containers.
    if ((node.kind == SyntaxKind::HtmlBlock && regions.read(node.value)) || !regions.align())
        return block;
    Container aligned{.align = regions.align(), .span = block.span()};
    aligned.children.push_back(std::move(block));
    return aligned;
}

}  // namespace

ParsedDocument parse(SharedString text, const MarkdownExtensions& extensions, size_t source_offset) {
    ParsedDocument document{.source = std::move(text)};
    ImportContext context{{document.source, source_offset}, extensions};
    auto options = syntax_options(extensions);
    // Front matter can stand only at the very start, so the tail of a longer text has none.
    options.frontmatter &= source_offset == 0;
    auto root = parse_syntax(document.source, options);
    flatten_unclaimed_math(root, context);
    // Must come before the footnotes are taken out, or link definitions inside them would be
    // missed. It must also precede the conversion, which looks up the targets of images.
    collect_definitions(root, context.link_definitions);
    context.footnotes.take_definitions(root, source_offset);

    DivRegions regions;
    for (auto& node : root.children)
        document.push(convert_top_level(node, regions, context));
    // The section follows the body, so notes mentioned in the body get the lower numbers. Targets
    // are set even if no note was referred to, which makes reparse_start give 0.
    if (!context.footnotes.empty()) {
        auto section =
            context.footnotes.section([&](const auto& note) { return convert_children(note, context); });
        if (!section.children.empty())
            document.push(std::move(section));
        document.targets = std::make_shared<LinkTargets>(context.footnotes.targets());
    }
    if (!context.link_definitions.empty())
        document.link_definitions = std::make_shared<LinkDefinitions>(std::move(context.link_definitions));
    return document;
}

// A result of 0 means that the whole text has to be read again. That is also the answer for a
// document of a single block.
size_t reparse_start(const ParsedDocument& document, const MarkdownExtensions& extensions) {
    const std::string_view source = document.source;
    const auto& blocks = document.blocks;
    const bool may_have_front_matter =
        extensions.frontmatter && (source.starts_with("---") || source.starts_with("+++"));
    // Appended text can refer to a definition or close front matter. Documents with footnotes also
    // end in a section that has no span, which the code below could not handle.
    if (document.targets || document.link_definitions || blocks.empty() || may_have_front_matter)
        return 0;
    // A closing tag or brace takes in all the blocks since its partner.
    if (extensions.mdx)
        return 0;
    // HTML blocks may have opened regions of alignment, which the tail would not know of.
    const auto opens_div = [&](const SharedBlock& block) {
        // Regions that are closed again match too; that only makes the result earlier than it need
        // be.
        return block->is<Container>() && ascii::find_ignoring_case(slice(source, *block->span()), "<div");
    };
    if (std::ranges::any_of(blocks, opens_div))
        return 0;
    // A block can yet turn into more of the one before it, unless a blank line ends that for good.
    for (size_t i = blocks.size() - 1; i > 0; --i) {
        // Two line ends make a blank line. In "a\n\nb" the gap is the range 1 to 3 and holds two,
        // so the result is 3; in "a\n# b" there is one, and the search goes on backwards. A list
        // is no boundary, because an item can go on after a blank line.
        const Range gap{blocks[i - 1]->span()->end, blocks[i]->span()->start};
        if (count_occurrences(slice(source, gap), "\n") > 1 && !blocks[i - 1]->is<ListBlock>())
            return line_start(source, gap.end);
    }
    return 0;
}

}  // namespace quorbin::tamsi::base::text::markdown
