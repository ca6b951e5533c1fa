/*
 * Turns Markdown source into a syntax tree in two passes. The first goes line by line over a stack
 * of open drafts, from the root to the innermost block: a line is matched against the open blocks,
 * may start new ones, and then adds to the tip. Closing a draft moves it into the children of its
 * parent. The second pass, `finish`, parses the inlines once all lines are read, because the
 * labels gathered on the way are an input to that. The steps share the stack, the count of matched
 * blocks and the line cursor, so their order matters.
 */
#include "support/strings.h"
#include "tamsi/base/text/markdown/inline_parser.h"
#include "tamsi/base/text/markdown/line.h"
#include "tamsi/base/text/markdown/scan.h"
#include "tamsi/base/text/markdown/syntax.h"

#include <algorithm>

namespace quorbin::tamsi::base::text::markdown {

namespace {

using enum SyntaxKind;

/// A block whose inlines wait until every definition is known.
struct Draft {
    SyntaxNode node;
    // Closed blocks only: an open child is still on the parser's stack.
    std::vector<Draft> children;
    /// The inline content.
    std::vector<Range> lines;
    /// How far an item's content is indented, or a fence itself.
    size_t indent = 0;
    // Set on lists: an item with another mark starts a new list.
    char list_mark = 0;
    // Unset for indented code, which goes on by its indent instead.
    std::optional<Fence> fence;
    // If empty, the HTML ends at a blank line; otherwise it runs through blank lines up to one of
    // these.
    std::vector<std::string_view> html_terminators;
    /// Where an expression's closing brace ends in the source.
    std::optional<size_t> expression_end;

    // While such a block goes on, its lines are not searched for new blocks, so `# a` within a
    // fence stays text.
    bool takes_raw_lines() const {
        return node.kind == Code || node.kind == Math || node.kind == HtmlBlock || expression_end;
    }

    // Lists hold items and nothing else, and items stand nowhere but in lists. The root takes any
    // other kind, which is what ends the loop in `open`.
    bool can_hold(SyntaxKind kind) const {
        if (node.kind == List || kind == ListItem)
            return node.kind == List && kind == ListItem;
        return node.kind == Root || node.kind == Blockquote || node.kind == ListItem ||
               node.kind == FootnoteDefinition;
    }
};

/// Removes the first line from `rest` and returns it without its line end.
Range take_source_line(std::string_view source, Range& rest) {
    const Range line{rest.start, std::min(source.find_first_of("\r\n", rest.start), rest.end)};
    rest.start = line.end + (slice_from(source, line.end).starts_with("\r\n") ? 2 : 1);
    return line;
}

/// Reads a line at a time: first the markers of the open blocks, then those that open new ones.
class BlockParser {
public:
    BlockParser(std::string_view source, SyntaxOptions options) : source_(source), options_(options) {}

    SyntaxNode parse() {
        Range rest{0, source_.size()};
        // The root stays at the bottom of the stack until the end, so `tip` has something to
        // return and each other block has a parent.
        open_.push_back({.node = {.kind = Root, .range = rest}});
        if (options_.frontmatter)
            read_front_matter(rest);
        while (!rest.empty()) {
            const Range line = take_source_line(source_, rest);
            read_line(line);
            // Set after the line is read, so that `read_line` sees what the previous line was. A
            // line with nothing but quote markers counts as blank.
            follows_blank_ = trim(slice(source_, line), "> \t").empty();
        }
        close_down_to(1);
        return finish(std::move(open_.front()));
    }

private:
    /// What is left of a line after a block has taken its marker.
    enum class Start { None, Container, WholeLine };

    Draft& tip() { return open_.back(); }
    bool in_paragraph() { return tip().node.kind == Paragraph; }
    /// Whether the line would go on with a paragraph that no container was left out before.
    bool continues_paragraph() { return in_paragraph() && matched_ == open_.size(); }

    // Works on copies of `rest` and moves it only when the closing fence is found. Otherwise the
    // first line is read again as ordinary Markdown.
    void read_front_matter(Range& rest) {
        Range body = rest;
        const auto fence = trim_end(slice(source_, take_source_line(source_, body)));
        if (fence != "---" && fence != "+++")
            return;
        for (Range ahead = body; !ahead.empty();) {
            const Range line = take_source_line(source_, ahead);
            if (trim_end(slice(source_, line)) != fence)
                continue;
            // For `---`, `a: 1`, `---` the value is `a: 1`, without its line end, while the range
            // covers both fences.
            const auto value = trim_end(slice(source_, {body.start, line.start}), "\r\n");
            tip().children.push_back({.node = {.kind = FrontMatter,
                                               .range = {0, line.end},
                                               .value = sanitized(value),
                                               .info = fence == "---" ? "yml" : "toml"}});
            rest = ahead;
            return;
        }
    }

    void read_line(Range line) {
        line_ = LineCursor(source_, line);

        // Each block that goes on also consumes its marker or indent, so the next one inwards sees
        // the line without it. The root always goes on, hence the start at 1.
        for (matched_ = 1; matched_ < open_.size() && continues(open_[matched_]);)
            ++matched_;
        if (matched_ == open_.size() && tip().takes_raw_lines())
            return add_raw_line();

        // Containers can follow each other on one line, as in `> - a`, so the search repeats after
        // each until a leaf takes the line or nothing more starts.
        Start start = Start::Container;
        while (start == Start::Container && !line_.is_blank())
            start = start_block();
        if (start == Start::WholeLine)
            return;
        // A paragraph goes on even where the markers of its containers are left out.
        if (line_.is_blank() || !in_paragraph())
            close_down_to(matched_);
        if (line_.is_blank())
            return;
        // A table still open here has matched this line, since unmatched blocks were closed above.
        if (tip().node.kind == Table)
            return add_table_row(line_.content_range());
        if (!in_paragraph())
            open(Paragraph);
        tip().lines.push_back(line_.content_range());
    }

    bool read_quote_marker(Draft* quote) {
        // An existing quote grows to its new marker even if nothing follows it; a new one is cut
        // back to its marker, and grows again with its children when it closes.
        if (line_.indent() >= code_indent || !line_.content().starts_with('>'))
            return false;
        (quote ? *quote : open(Blockquote)).node.range.end = line_.content_range().start + 1;
        line_.skip_marker(1);
        line_.skip_indent(1);
        return true;
    }

    bool read_indent(size_t columns) {
        // Blank lines pass whatever their indent, so they don't end an item or indented code.
        if (!line_.is_blank() && line_.indent() < columns)
            return false;
        line_.skip_indent(columns);
        return true;
    }

    bool continues(Draft& block) {
        switch (block.node.kind) {
        case Blockquote: return read_quote_marker(&block);
        // A list leaves the decision to its items. It closes when something opens that it cannot
        // hold.
        case List:
        case ExpressionBlock: return true;
        case ListItem:
            // An item that starts with an empty line may not go on after a second one: in `-`,
            // blank, `  a`, the paragraph lands outside the list.
            return !(line_.is_blank() && block.children.empty() && &block == &tip()) &&
                   read_indent(block.indent);
        case FootnoteDefinition: return read_indent(code_indent);
        case Code:
        case Math: return block.fence || read_indent(code_indent);
        case HtmlBlock: return !line_.is_blank() || !block.html_terminators.empty();
        default: return !line_.is_blank();
        }
    }

    Start start_block() {
        if (line_.indent() >= code_indent) {
            // Indented code cannot interrupt a paragraph; the line becomes more of its text.
            if (in_paragraph())
                return Start::None;
            // The range starts at the cursor, before the indent, instead of at the content.
            const size_t start = line_.offset();
            open(Code).node.range.start = start;
            line_.skip_indent(code_indent);
            add_raw_line();
            return Start::WholeLine;
        }
        // The order decides between readings: `---` under a paragraph is a heading before it is a
        // break, and `- - -` is a break before it is a list item.
        if (start_underlined_heading() || start_leaf() || start_html() || start_component() ||
            start_expression())
            return Start::WholeLine;
        // An item can open two levels, a list and itself, hence the 2. At the limit markers are no
        // longer read as containers, which bounds the recursion in `finish`.
        if (matched_ + 2 < max_nesting && (read_quote_marker(nullptr) || start_item() || start_footnote()))
            return Start::Container;
        return start_table() ? Start::WholeLine : Start::None;
    }

    /// Starts at the content of the line, and ends with the line for now.
    Draft& open(SyntaxKind kind) {
        // Closing comes first, so an interrupted paragraph is in its parent's children before the
        // new block joins them.
        close_down_to(matched_);
        while (!tip().can_hold(kind))
            close_tip();
        // A second block in an item after a blank line makes the item loose: `- a`, blank, `  b`
        // sets it.
        if (tip().node.kind == ListItem && !tip().children.empty() && follows_blank_)
            tip().node.spread = true;
        open_.push_back({.node = {.kind = kind, .range = line_.content_range()}});
        // The new block counts as matched; otherwise the next one started on this line would close
        // it instead of going inside. The returned reference holds only until the stack changes.
        matched_ = open_.size();
        return tip();
    }

    bool start_leaf() {
        const auto content = line_.content();
        if (const auto heading = scan_atx_heading(content)) {
            open(Heading).node.number = heading->level;
            tip().lines.push_back(range_in(source_, heading->text));
            close_tip();
        } else if (is_thematic_break(content)) {
            open(ThematicBreak);
            // Unlike headings and breaks, a fence stays open to collect the lines below it.
            close_tip();
        } else if (const auto fence = scan_fence(content); fence && (fence->mark != '$' || options_.math)) {
            open(fence->mark == '$' ? Math : Code).fence = fence;
            tip().indent = line_.indent();
            tip().node.info = unescape(trim(content.substr(fence->length)));
        } else {
            return false;
        }
        return true;
    }

    bool start_html() {
        auto start = options_.html && !options_.mdx ? scan_html_block_start(line_.content()) : std::nullopt;
        if (!start || (!start->interrupts_paragraph && in_paragraph()))
            return false;
        open(HtmlBlock).html_terminators = std::move(start->terminators);
        // The first line goes through the same check as later ones, so a terminator on it closes
        // the block at once.
        add_raw_line();
        return true;
    }

    /// A tag with a line to itself. `finish` pairs it with its partner.
    bool start_component() {
        const auto content = trim_end(line_.content());
        const auto tag = options_.mdx ? scan_html_tag(content, TagSyntax::Component) : std::nullopt;
        if (!tag || tag->size != content.size())
            return false;
        open(Html).node.value = content;
        close_tip();
        return true;
    }

    /// Braces with their lines to themselves.
    bool start_expression() {
        const size_t start = line_.content_range().start;
        // Scans the source beyond this line, since the braces may span several. Text after the
        // closing brace on its line rules the block out.
        const auto size = options_.mdx ? scan_expression(source_.substr(start)) : std::nullopt;
        if (!size || !is_blank(first_line(source_.substr(start + *size))))
            return false;
        open(ExpressionBlock).expression_end = start + *size;
        add_raw_line();
        return true;
    }

    bool start_underlined_heading() {
        const auto level = continues_paragraph() ? setext_level(line_.content()) : std::nullopt;
        if (!level)
            return false;
        // Leading definitions are no heading text. If nothing else is left, the underline is read
        // as something else, and the empty paragraph is dropped when it closes.
        take_definitions();
        if (tip().lines.empty())
            return false;
        // Only the node is replaced: the draft keeps its lines, so a heading may have several.
        tip().node = {.kind = Heading,
                      .range = {tip().lines.front().start, line_.content_range().end},
                      .number = level};
        close_tip();
        return true;
    }

    bool start_item() {
        const auto marker = scan_list_marker(line_.content());
        if (!marker)
            return false;
        // A copy, so that `line_` stays put if the item is turned down.
        LineCursor after = line_;
        after.skip_marker(marker->size);
        // To interrupt a paragraph, an item needs content and, if numbered, the number 1. After
        // `1. a`, the line `2. b` still starts an item: the indent of the first item is missing,
        // so its paragraph is not matched.
        if (continues_paragraph() && (after.is_blank() || marker->number.value_or(1) != 1))
            return false;
        close_down_to(matched_);
        if (tip().node.kind != List || tip().list_mark != marker->mark) {
            open(List).list_mark = marker->mark;
            tip().node.number = marker->number;
        }
        // Content indented beyond `code_indent` gives the item one column only, and the rest is
        // left to make indented code. For `- a` the indent is 0 + 1 + 1 = 2, which later lines
        // must reach.
        const size_t padding = after.is_blank() || after.indent() > code_indent ? 1 : after.indent();
        open(ListItem).indent = line_.indent() + marker->size + padding;
        line_ = after;
        line_.skip_indent(padding);
        return true;
    }

    bool start_footnote() {
        const auto label = scan_footnote_label(line_.content());
        if (!label || byte_at(line_.content(), label->size) != ':')
            return false;
        open(FootnoteDefinition).node.identifier = normalize_label(label->value);
        // Recorded while blocks are read, so that references above the definition find it too.
        labels_.footnotes.insert(tip().node.identifier);
        line_.skip_marker(label->size + 1);
        line_.skip_marker(0);
        return true;
    }

    bool start_table() {
        if (!continues_paragraph() || tip().lines.empty())
            return false;
        auto aligns = scan_delimiter_row(line_.content());
        const Range head = tip().lines.back();
        // The delimiter row needs as many columns as the line above, or both stay paragraph text.
        if (aligns.empty() || aligns.size() != split_table_row(slice(source_, head)).size())
            return false;
        // The head must leave the paragraph before `open` closes it. Lines above the head stay a
        // paragraph of their own; with none, it vanishes.
        tip().lines.pop_back();
        open(Table).node.aligns = std::move(aligns);
        tip().node.range.start = head.start;
        add_table_row(head);
        return true;
    }

    void add_table_row(Range line) {
        auto& row = tip().children.emplace_back(Draft{.node = {.kind = TableRow, .range = line}});
        // Cells are kept as found: a row may have more or fewer than `aligns`.
        for (const auto cell : split_table_row(slice(source_, line))) {
            const Range range = range_in(source_, cell);
            row.children.push_back({.node = {.kind = TableCell, .range = range}, .lines = {range}});
        }
    }

    void add_raw_line() {
        Draft& block = tip();
        // Blank lines after indented code don't widen its range, while those in a fence do. A
        // closing fence is counted in before the block closes below.
        if (block.fence || !line_.is_blank())
            block.node.range.end = line_.content_range().end;
        if (block.fence && line_.indent() < code_indent && block.fence->is_closed_by(line_.content()))
            return close_tip();
        line_.skip_indent(block.indent);
        block.node.value += sanitized(line_.rest()) + '\n';
        // For `{a}` at offset 0 the end is 3; the first line reaches it, and the value `{a}` loses
        // its braces to become `a`.
        if (block.expression_end && block.node.range.end >= block.expression_end) {
            block.node.value = without_suffix(trim(block.node.value).substr(1), "}");
            return close_tip();
        }
        if (std::ranges::any_of(block.html_terminators, [&](auto end) {
                return ascii::find_ignoring_case(line_.content(), end).has_value();
            }))
            close_tip();
    }

    void close_down_to(size_t count) {
        while (open_.size() > count)
            close_tip();
    }

    // Must not be called on the root, as the block moves into the one below it.
    void close_tip() {
        if (in_paragraph()) {
            // The task marker comes first: it needs an item without children, and definitions are
            // added as children of the item.
            take_task_marker();
            take_definitions();
        }
        Draft block = std::move(tip());
        open_.pop_back();
        auto& node = block.node;
        if (node.kind == Paragraph) {
            if (block.lines.empty())
                return;
            node.range = block.lines.front().hull(block.lines.back());
        }
        // Drops trailing blank lines but keeps the spaces that end the last line of code: `a
        // \n\n` becomes `a  `. Other raw blocks lose just the one line end added last.
        if (node.kind == Code && !block.fence)
            node.value.resize(line_end(node.value, trim_end(node.value, " \t\n").size()));
        else if (node.value.ends_with('\n'))
            node.value.pop_back();
        // Children are appended in source order, so the last one tells how far a container
        // reaches.
        if (!block.children.empty())
            node.range = node.range.hull(block.children.back().node.range);
        tip().children.push_back(std::move(block));
    }

    void take_task_marker() {
        Draft& item = open_[open_.size() - 2];
        auto& lines = tip().lines;
        if (item.node.kind != ListItem || !item.children.empty() || lines.empty())
            return;
        const auto line = slice(source_, lines.front());
        const size_t content = skip_blanks(line, 3);
        // The box needs a blank and then text, or text on a following line: `[ ] a` passes with
        // `content` 4, `[ ]a` fails with 3.
        const bool has_content = content < line.size() ? content > 3 : lines.size() > 1;
        if (!has_content || !(line.starts_with("[ ]") || ascii::starts_with_ignoring_case(line, "[x]")))
            return;
        item.node.checked = line[1] != ' ';
        item.node.checkbox = Range::sized(lines.front().start, 3);
        lines.front().start += content;
        if (lines.front().empty())
            lines.erase(lines.begin());
    }

    /// Moves the definitions that the open paragraph starts with in front of it.
    void take_definitions() {
        auto& lines = tip().lines;
        if (lines.empty() || source_[lines.front().start] != '[')
            return;
        // A definition may run over several lines, so they are scanned as one text and the ranges
        // mapped back to the source.
        const JoinedLines joined(source_, lines);
        ptrdiff_t taken = 0;
        for (auto rest = joined.text();;) {
            const auto label = scan_label(rest);
            if (!label || is_blank(label->value) || byte_at(rest, label->size) != ':')
                break;
            auto target = scan_definition_target(rest.substr(label->size + 1));
            if (!target)
                break;
            const Range range = range_in(joined.text(), slice_to(rest, label->size + 1 + target->size));
            SyntaxNode node{.kind = Definition,
                            .range = joined.to_source(range),
                            .url = std::move(target->url),
                            .title = std::move(target->title),
                            .identifier = normalize_label(label->value)};
            labels_.links.insert(node.identifier);
            open_[open_.size() - 2].children.push_back({.node = std::move(node)});
            taken = static_cast<ptrdiff_t>(joined.line_at(range.end)) + 1;
            rest = slice_from(joined.text(), line_end(joined.text(), range.end) + 1);
        }
        lines.erase(lines.begin(), lines.begin() + taken);
    }

    /// A pipe must be escaped anywhere in a table, even in code.
    static void unescape_pipes(SyntaxNode& node) {
        if (node.kind == InlineCode)
            node.value = replace_all(node.value, "\\|", "|");
        for (auto& child : node.children)
            unescape_pipes(child);
    }

    // Works from the leaves up, and must wait until all blocks are closed: only then does
    // `labels_` hold the definitions that stand below their uses.
    SyntaxNode finish(Draft block, size_t depth = 0) const {
        SyntaxNode node = std::move(block.node);
        for (auto& child : block.children)
            node.children.push_back(finish(std::move(child), depth + 1));
        if (options_.mdx)
            fold_components(node.children, ComponentBlock, depth);
        // Only leaves have lines, so no child blocks are overwritten here.
        if (!block.lines.empty())
            node.children = parse_inlines(JoinedLines(source_, block.lines), labels_, options_);
        if (node.kind == TableCell)
            unescape_pipes(node);
        // A component alone in its paragraph takes the paragraph's place as a block.
        if (node.kind == Paragraph && node.children.size() == 1) {
            if (auto& only = node.children.front(); only.kind == Component) {
                only.kind = ComponentBlock;
                return std::move(only);
            }
        }
        return node;
    }

    // Not owned: the text must outlive the parser. Ranges count its bytes.
    std::string_view source_;
    SyntaxOptions options_;
    KnownLabels labels_;
    /// From the root inwards. The first `matched_` go on in this line.
    std::vector<Draft> open_;
    size_t matched_ = 1;
    // Moves past markers as blocks take them, so what it shows depends on the steps before.
    LineCursor line_;
    bool follows_blank_ = false;
};

}  // namespace

SyntaxNode parse_syntax(std::string_view text, SyntaxOptions options) {
    // `parse` moves the tree out of its parser, so each text gets a new one.
    return BlockParser(text, options).parse();
}

}  // namespace quorbin::tamsi::base::text::markdown
