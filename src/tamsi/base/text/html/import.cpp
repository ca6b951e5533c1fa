/*
 * Reads HTML into a tree and builds blocks of rich text from it. `child_blocks` goes through the
 * children of an element and asks `block_of` about each: block elements become blocks by
 * recursion, while the rest gathers in an `HtmlParagraph` until the next block or the end flushes
 * it. Inside that paragraph, nested inline elements are collected on their own and then appended
 * with their mark. Table cells, headings and code go straight to inline content, without looking
 * for blocks in it.
 */
#include "tamsi/base/text/html/import.h"

#include "support/strings.h"
#include "tamsi/base/text/html/attributes.h"
#include "tamsi/base/text/html/minifier.h"

namespace quorbin::tamsi::base::text::html {

namespace {

// Names separated by spaces, as `is_one_of` takes them. An element that is neither here nor named
// in `block_of` counts as inline.
constexpr std::string_view generic_block_names = "html body head address article aside details summary "
                                                 "dialog div dl dt dd fieldset figcaption figure footer "
                                                 "form header hr main nav p section";

/// Inline content that is being collected.
class HtmlParagraph {
public:
    explicit HtmlParagraph(size_t quote_depth = 0) : quote_depth_(quote_depth) {}

    void add(const Node& node) {
        if (node.is_text()) {
            push_text(node.text);
        } else if (node.name == "br") {
            paragraph_.push(SharedString("\n"));
            ends_in_break_ = true;
        } else if (node.name == "img") {
            push_image(node);
        } else if (node.name == "q") {
            const auto [opening, closing] = quotation_marks(quote_depth_);
            push_text(opening);
            // The content gets the next depth, so a quotation inside it switches to the other pair
            // of marks. The marks themselves are pushed here, outside the inner content.
            add_marked(node, std::nullopt, quote_depth_ + 1);
            push_text(closing);
        } else {
            add_marked(node, element_mark(node.name, [&](auto name) { return node.attribute(name); }),
                       quote_depth_);
        }
    }

    HtmlParagraph& add_children(const Node& node) {
        for (const auto& child : node.children)
            add(child);
        return *this;
    }

    const Paragraph& content() const { return paragraph_; }

    /// A line break at the end shows nothing, unless it is all there is.
    Paragraph take() {
        auto nodes = paragraph_.take_inlines();
        // After a break the last node ends in "\n", so there is a byte to drop. One is dropped,
        // not all: "a", "br", "br" keeps its first line end. The flag is reset because
        // `child_blocks` fills the same object again after a flush.
        if (std::exchange(ends_in_break_, false) && !(nodes.size() == 1 && nodes.front().is_line_break()))
            drop_last_byte(nodes.back());
        Paragraph taken;
        for (auto& node : nodes) {
            // Dropping the break can leave a node without text. Images are kept, although they may
            // have none.
            if (node.image || !node.text.empty())
                taken.push(std::move(node));
        }
        return taken;
    }

    void flush_into(Blocks& blocks) {
        if (paragraph_.has_content())
            blocks.emplace_back(take());
    }

private:
    static void drop_last_byte(InlineNode& node) {
        node.text = slice_to(node.text, node.text.size() - 1);
        // In "a\n" a mark on 1..2 covers just the break. Clamped to the shorter text it becomes
        // 1..1, and is erased below.
        for (auto& marked : node.marks)
            marked.range = marked.range.clamped_to({0, node.text.size()});
        std::erase_if(node.marks, [](const MarkedRange& marked) { return marked.range.empty(); });
    }

    void push_text(std::string_view text) {
        paragraph_.push_str(text);
        ends_in_break_ = false;
    }

    void push_image(const Node& node) {
        if (auto image = element_image(node)) {
            paragraph_.push_image(std::move(*image));
            ends_in_break_ = false;
        }
    }

    void add_marked(const Node& node, const std::optional<TextMark>& mark, size_t quote_depth) {
        HtmlParagraph inner(quote_depth);
        if (!inner.add_children(node).content().has_content())
            return;
        // The nodes are taken without the trimming that `take` does, since a break at the end of
        // the element may not be the last thing in the paragraph: in "<b>a<br></b>c" it must stay.
        push_marked(paragraph_, inner.paragraph_.take_inlines(), mark);
        // The last thing inside the element is now the last thing here, so its flag replaces ours.
        ends_in_break_ = inner.ends_in_break_;
    }

    Paragraph paragraph_;
    size_t quote_depth_;
    bool ends_in_break_ = false;
};

Paragraph inline_content(const Node& node) {
    return HtmlParagraph().add_children(node).take();
}

void add_row(Table& table, const Node& row) {
    TableRow cells;
    for (const auto& cell : row.children) {
        if (is_one_of(cell.name, "td th"))
            cells.push_back({.content = inline_content(cell), .width = element_length(cell, "width")});
    }
    // A row without cells is left out, so that the table has no empty rows.
    if (!cells.empty())
        table.rows.push_back(std::move(cells));
}

Table table_block(const Node& node) {
    Table table;
    for (const auto& child : node.children) {
        // Rows are read from the sections in the order of the source; other children, such as a
        // "caption", are passed over.
        if (!is_one_of(child.name, "thead tbody tfoot"))
            continue;
        for (const auto& row : child.children)
            add_row(table, row);
    }
    return table;
}

BlockNode code_block(const Node& pre) {
    // Reads the text without `take`, so a break at the end is still there. One final line end is
    // then removed, and further blank lines stay part of the code.
    const auto code = HtmlParagraph().add_children(pre).content().text();
    const auto shown = without_suffix(code, "\n");
    return shown.empty() ? BlockNode() : CodeBlock(shown, pre_lang(pre));
}

BlockNode heading_block(const Node& node) {
    // Relies on `block_of` to pass "h1" to "h6", whose last character is the level: "h3" gives 3.
    Heading heading{inline_content(node), node.name.back() - '0'};
    const auto align = block_align(node.attribute("align"));
    // An alignment is carried by a `Container` around the heading.
    return align ? BlockNode(Container{.children = {std::move(heading)}, .align = align})
                 : std::move(heading);
}

// Declared ahead because the two call each other: a generic block holds blocks, which may be
// generic again.
Blocks child_blocks(const Node& node);

BlockNode generic_block(const Node& node) {
    Container container{child_blocks(node), node.name == "dd", block_align(node.attribute("align"))};
    return container.children.empty() ? BlockNode() : std::move(container);
}

/// An `EmptyBlock` if it shows nothing; none if it is inline content.
std::optional<BlockNode> block_of(const Node& node) {
    const auto& name = node.name;
    if (is_one_of(name, "ul ol"))
        return ListBlock{.children = child_blocks(node), .ordered = name == "ol"};
    if (name == "li")
        return ListItem{child_blocks(node)};
    if (name == "blockquote")
        return Blockquote{child_blocks(node)};
    if (name == "pre")
        return code_block(node);
    if (name == "table")
        return table_block(node);
    if (is_one_of(name, "h1 h2 h3 h4 h5 h6"))
        return heading_block(node);
    if (is_one_of(name, generic_block_names))
        return generic_block(node);
    // An image directly in a block gets a paragraph of its own and parts the text around it.
    // Within an inline element or a table cell it stays in the line. Without "src" it falls
    // through to inline content, where it adds nothing.
    if (name == "img" && node.attribute("src")) {
        HtmlParagraph paragraph;
        paragraph.add(node);
        return paragraph.take();
    }
    return std::nullopt;
}

Blocks child_blocks(const Node& node) {
    Blocks blocks;
    HtmlParagraph paragraph;
    for (const auto& child : node.children) {
        // Skipped before the flush, so the text on both sides stays in one paragraph.
        if (is_one_of(child.name, "style script"))
            continue;
        auto block = block_of(child);
        if (!block) {
            paragraph.add(child);
            continue;
        }
        // The flush comes before the block is added, to keep the order of the document. It happens
        // for an empty block too, so "a<div></div>b" gives two paragraphs.
        paragraph.flush_into(blocks);
        if (!block->is<EmptyBlock>())
            blocks.push_back(std::move(*block));
    }
    paragraph.flush_into(blocks);
    return blocks;
}

}  // namespace

Result<BlockNode> parse(std::string_view text) {
    const Node written = TRY(parse_tree(text));
    // The minified tree is parsed once more, and the blocks are built from that second tree. A
    // failure of either parse is returned to the caller.
    const Node minified = TRY(parse_tree(minify(written)));
    return BlockNode(Container{child_blocks(minified)}).compact();
}

}  // namespace quorbin::tamsi::base::text::html
