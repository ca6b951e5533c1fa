/*
 * Parses HTML into a tree and walks it in document order, collecting blocks. A Collector gathers
 * text and breaks into an open paragraph, which block elements close. List paragraphs of word
 * processors are held back as flat items and folded into nested lists once another block or the
 * end arrives. Style is passed down by value, so a mark ends with its element. Headings, list
 * items and table cells are read by Collectors of their own, which leave the outer open paragraph
 * alone.
 */
#include "latex/paste/read_html.h"

#include "support/ascii.h"
#include "support/html_tree.h"
#include "support/numbers.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace quorbin::latex::paste {

namespace {

using html::is_one_of;
using html::Node;

/// Elements that stand for nothing in LaTeX, with all that they hold. The tree renames three of them.
bool is_skipped(std::string_view name) {
    return is_one_of(name, "head meta link math script iframe object canvas button select noscript template "
                           "textarea img svg style title video audio input svg- math- select-");
}

bool is_container(std::string_view name) {
    // These close the open paragraph before and after them. An "li" gets here only when met
    // outside a list, since list() reads its items directly.
    return is_one_of(name, "p div blockquote section article li dl dt dd header footer main aside nav figure "
                           "figcaption address hr center caption");
}

/// The declarations of an element's style attribute, in order; a lookup takes the last of a name.
class Css {
public:
    static Css of(const Node& element) {
        Css css;
        for (const std::string_view part : split(element.attribute("style").value_or(""), ';')) {
            const auto halves = split_once(part, ":");
            if (!halves)
                continue;
            std::string value = ascii::to_lower(trim(halves->second));
            // The suffix has 10 characters: "bold !important" loses them and then the space before
            // them, leaving "bold".
            if (value.ends_with("!important"))
                value = std::string(quorbin::trim_end(std::string_view(value).substr(0, value.size() - 10)));
            css.declarations_.emplace_back(ascii::to_lower(trim(halves->first)), std::move(value));
        }
        return css;
    }

    // The view points into this object and must not outlive it.
    std::optional<std::string_view> get(std::string_view name) const {
        for (auto it = declarations_.rbegin(); it != declarations_.rend(); ++it) {
            if (it->first == name)
                return it->second;
        }
        return std::nullopt;
    }

    // A name that is not declared equals no value, not even an empty one.
    bool is(std::string_view name, std::string_view value) const { return get(name) == value; }

private:
    std::vector<std::pair<std::string, std::string>> declarations_;
};

/// An unsigned decimal, optionally with a leading "+", that fits `Integer`.
template <typename Integer>
std::optional<Integer> unsigned_number(std::string_view text) {
    consume_prefix(text, "+");
    // The digit test turns away a second sign, a minus and a fraction: "+600" gives 600, while
    // "-1" and "600.5" give nothing.
    if (text.empty() || !std::ranges::all_of(text, [](char c) { return ascii::is_digit(c); }))
        return std::nullopt;
    return parse_integer<Integer>(text);
}

Style marked_by_name(std::string_view name, const Node& element, Style style) {
    if (name == "a") {
        const std::string_view href = trim(element.attribute("href").value_or(""));
        const std::string lowered = ascii::to_lower(href);
        // The test ignores case, but the link keeps the address as written. Any other target, such
        // as "#top", leaves the inherited link, if there is one, in place.
        if (lowered.starts_with("http:") || lowered.starts_with("https:") || lowered.starts_with("mailto:"))
            style.link = SharedString(href);
    } else if (name == "b" || name == "strong") {
        style.bold = true;
    } else if (is_one_of(name, "i em var dfn cite")) {
        style.italic = true;
    } else if (name == "u" || name == "ins") {
        style.underline = true;
    } else if (is_one_of(name, "tt code kbd samp")) {
        style.code = true;
    }
    return style;
}

// Applied after marked_by_name, so that CSS overrides the tag: a "b" with font-weight "normal" is
// not bold. A value not handled here leaves the mark as it was.
Style marked_by_css(const Css& css, Style style) {
    // Numbers from 600 up are bold, so "700" sets the mark and "400" clears it.
    if (const auto weight = css.get("font-weight")) {
        if (*weight == "bold" || *weight == "bolder")
            style.bold = true;
        else if (*weight == "normal" || *weight == "lighter")
            style.bold = false;
        else if (const auto number = unsigned_number<std::uint32_t>(*weight))
            style.bold = *number >= 600;
    }
    if (const auto slant = css.get("font-style")) {
        if (*slant == "italic" || *slant == "oblique")
            style.italic = true;
        else if (*slant == "normal")
            style.italic = false;
    }
    // Underlining is only switched on here; "none" leaves an existing mark.
    for (const std::string_view name : {"text-decoration", "text-decoration-line"}) {
        if (css.get(name).value_or("").contains("underline"))
            style.underline = true;
    }
    return style;
}

/// A control character other than a line break or a tab: TeX refuses these in a source, and a character
/// reference such as "&#2;" brings them in.
bool is_control(char32_t c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || (c >= 0x7F && c < 0xA0);
}

/// The text of a subtree as it stands, with a line feed for each `br`.
void collect_text(const Node& node, std::string& out) {
    // CSS is not consulted, which lets word_marker read an element that the walk passes over.
    if (node.is_text()) {
        for (const auto [c, offset, size] : utf8::chars(node.text)) {
            if (!is_control(c))
                out += node.text.substr(offset, size);
        }
    } else if (node.name == "br") {
        out += '\n';
    } else if (!is_skipped(node.name)) {
        for (const Node& child : node.children)
            collect_text(child, out);
    }
}

/// The list id and level of a word processor's list paragraph, from its "mso-list" value.
std::optional<std::pair<std::string, size_t>> word_level(std::string_view value) {
    const auto tokens = split_whitespace(value);
    // The subspan below needs at least one token.
    if (tokens.empty())
        return std::nullopt;
    // The value "l0 level2 lfo1" gives "l0" and 2. The first token is taken as the id and is not
    // itself searched for a level.
    for (const std::string_view token : std::span(tokens).subspan(1)) {
        if (token.size() < 5 || !token.starts_with("level"))
            continue;
        const auto level = unsigned_number<size_t>(token.substr(5));
        if (!level)
            return std::nullopt;
        return std::pair(std::string(tokens.front()), *level);
    }
    return std::nullopt;
}

/// The number or bullet that a word processor writes in a hidden element of a list paragraph.
std::optional<std::string> word_marker(const Node& element) {
    // Searches depth first; the first marked element ends the search, even if its text is empty.
    for (const Node& child : element.children) {
        if (child.is_text())
            continue;
        if (Css::of(child).is("mso-list", "ignore")) {
            std::string text;
            collect_text(child, text);
            return std::string(trim(text));
        }
        if (auto marker = word_marker(child))
            return marker;
    }
    return std::nullopt;
}

// A list paragraph waiting for the rest of its list. Items stay flat, in text order, until
// word_list nests them by level.
struct WordItem {
    std::string list_id;
    size_t level = 0;
    bool ordered = false;
    Pieces pieces;
};

/// One reading pass: the blocks so far and the paragraph that is open.
class Collector {
public:
    Blocks finish() && {
        // The order matters: a last paragraph that is not empty folds the items before it through
        // push. The second call then serves the case where the items themselves come last.
        flush();
        fold_word_items();
        return std::move(blocks_);
    }

    void walk(const Node& node, const Style& style, size_t depth);

private:
    void children(const Node& element, const Style& style, size_t depth) {
        for (const Node& child : element.children)
            walk(child, style, depth + 1);
    }

    void text(std::string_view text, const Style& style);
    void element(const Node& element, const Style& given, size_t depth);
    void container(const Node& element, const Css& css, const Style& style, size_t depth);
    Block list(const Node& element, bool ordered, const Style& style, size_t depth) const;
    Block table(const Node& element, const Style& style, size_t depth) const;
    void rows_in(const Node& node, const Style& style, size_t depth, Table& table) const;
    void pre(const Node& element);
    void word_item(const Node& element, std::string list_id, size_t level, const Style& style, size_t depth);

    void line_break() { pieces_.push_back(Break{}); }
    void push(Block block) {
        // The waiting items precede the new block in the text, so they must become blocks first.
        fold_word_items();
        blocks_.push_back(std::move(block));
    }
    void flush() {
        // A paragraph that tidies to nothing adds no block and folds nothing, so white space
        // between two list paragraphs does not split their list.
        Pieces tidied = tidy(std::exchange(pieces_, {}));
        if (!tidied.empty())
            push({Paragraph{std::move(tidied)}});
    }
    void fold_word_items();

    // In text order, the finished blocks come first, then the waiting items, then the pieces of
    // the open paragraph.
    Blocks blocks_;
    Pieces pieces_;
    std::vector<WordItem> word_items_;
};

/// The content of an element as one run of pieces.
Pieces inlines_of(const Node& element, const Style& style, size_t depth) {
    // Blocks inside, such as a "p" in a heading, are read as blocks and then flattened, because
    // the result can hold only pieces.
    Collector inner;
    for (const Node& child : element.children)
        inner.walk(child, style, depth + 1);
    Pieces pieces;
    flatten(std::move(inner).finish(), pieces);
    return tidy(std::move(pieces));
}

Blocks blocks_of(const Node& element, const Style& style, size_t depth) {
    Collector inner;
    for (const Node& child : element.children)
        inner.walk(child, style, depth + 1);
    return std::move(inner).finish();
}

void Collector::walk(const Node& node, const Style& style, size_t depth) {
    // The tree is bounded already; this keeps the walk's own stack bounded too.
    if (depth > 4 * html::max_nesting)
        return;
    if (node.is_text())
        text(node.text, style);
    else
        element(node, style, depth);
}

void Collector::text(std::string_view text, const Style& style) {
    // White space is dropped at the start of a paragraph and after a break. The last run counts
    // whatever its style: a bold "a " followed by a plain " b" gives "a " and "b".
    bool after_space = true;
    if (!pieces_.empty()) {
        const auto* last = std::get_if<Text>(&pieces_.back());
        after_space = !last || last->text.ends_with(' ');
    }
    std::string collapsed;
    for (const auto [c, offset, size] : utf8::chars(text)) {
        // The soft hyphen, the zero width space and the zero width no-break space vanish without
        // changing `after_space`, so spaces on both sides of one still collapse. A control
        // character that is also white space goes on to the next test.
        if (c == 0xAD || c == 0x200B || c == 0xFEFF || (is_control(c) && !unicode::is_whitespace(c)))
            continue;
        if (unicode::is_whitespace(c)) {
            if (!after_space)
                collapsed += ' ';
            after_space = true;
            continue;
        }
        collapsed += text.substr(offset, size);
        after_space = false;
    }
    push_text(pieces_, style, collapsed);
}

void Collector::element(const Node& element, const Style& given, size_t depth) {
    const std::string_view name = element.name;
    if (is_skipped(name))
        return;
    const Css css = Css::of(element);
    // This keeps a word processor's list marker out of the item's text; word_item fetches it
    // separately.
    if (css.is("display", "none") || css.is("mso-list", "ignore"))
        return;
    const Style style = marked_by_css(css, marked_by_name(name, element, given));

    if (name == "br") {
        line_break();
    } else if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
        // Text before the heading has to become a block first, or it would end up after the
        // heading. An "hr" fails the test above, as 'r' is greater than '6', and is handled as a
        // container.
        flush();
        if (Pieces pieces = inlines_of(element, style, depth); !pieces.empty())
            push({Heading{name[1] - '0', std::move(pieces)}});
    } else if (name == "ul" || name == "ol") {
        flush();
        push(list(element, name == "ol", style, depth));
    } else if (name == "table") {
        flush();
        push(table(element, style, depth));
    } else if (name == "pre") {
        pre(element);
    } else if (is_container(name)) {
        container(element, css, style, depth);
    } else {
        // Any other element, such as a "span", only passes its style down, and its text joins the
        // open paragraph.
        children(element, style, depth);
    }
}

void Collector::container(const Node& element, const Css& css, const Style& style, size_t depth) {
    if (css.is("white-space", "pre"))
        return pre(element);
    if (element.name == "p") {
        if (const auto value = css.get("mso-list")) {
            // If no level can be read, the paragraph is treated as an ordinary one.
            if (auto level = word_level(*value))
                return word_item(element, std::move(level->first), level->second, style, depth);
        }
    }
    // The first flush keeps earlier text out of this container and the one after the children
    // keeps later text out. Containers nested in each other add no empty paragraphs, since an
    // empty flush makes no block.
    flush();
    children(element, style, depth);
    flush();
}

Block Collector::list(const Node& element, bool ordered, const Style& style, size_t depth) const {
    List list{.ordered = ordered};
    for (const Node& child : element.children) {
        if (child.name == "li") {
            list.items.push_back(blocks_of(child, style, depth + 1));
        } else if ((child.name == "ul" || child.name == "ol") && depth < 4 * html::max_nesting) {
            // A list directly inside a list, not in an "li", goes into the item before it, or into
            // a new empty item if it comes first. This recursion bypasses walk, hence the depth
            // test of its own.
            Block nested = this->list(child, child.name == "ol", style, depth + 1);
            if (list.items.empty())
                list.items.emplace_back();
            list.items.back().push_back(std::move(nested));
        }
    }
    return {std::move(list)};
}

Block Collector::table(const Node& element, const Style& style, size_t depth) const {
    Table table;
    rows_in(element, style, depth, table);
    return {std::move(table)};
}

void Collector::rows_in(const Node& node, const Style& style, size_t depth, Table& table) const {
    for (const Node& child : node.children) {
        if (is_one_of(child.name, "thead tbody tfoot")) {
            // Sections add their rows to the same table in text order.
            rows_in(child, style, depth + 1, table);
            continue;
        }
        if (child.name != "tr")
            continue;
        // The reference stays valid while cells are read: a table inside a cell is built by
        // another Collector and has its own rows.
        auto& row = table.rows.emplace_back();
        for (const Node& cell : child.children) {
            if (cell.name != "td" && cell.name != "th")
                continue;
            const auto span =
                cell.attribute("colspan") ? cell.attribute("colspan") : cell.attribute("rowspan");
            if (span && unsigned_number<std::uint32_t>(trim(*span)).value_or(0) > 1)
                table.spans = true;
            // One level for the row and one for the cell.
            row.push_back(blocks_of(cell, style, depth + 2));
        }
    }
}

void Collector::pre(const Node& element) {
    flush();
    std::string text;
    collect_text(element, text);
    // Only line feeds are removed from the front, which keeps the indent of the first line: "\n  a
    // \n" becomes "  a".
    text = std::string(quorbin::trim_end(trim(text, "\n")));
    if (text.empty())
        return;
    // An empty element has returned by now, so it does not split a waiting list.
    fold_word_items();
    blocks_.push_back({Pre{std::move(text)}});
}

void Collector::word_item(const Node& element, std::string list_id, size_t level, const Style& style,
                          size_t depth) {
    // Loose text since the last item becomes a paragraph here, which folds the earlier items and
    // so ends their list.
    flush();
    const auto marker = word_marker(element);
    // Markers such as "1." and "a)" make a numbered item; any other marker, or none, makes a
    // bulleted one.
    const bool ordered = marker && (marker->ends_with('.') || marker->ends_with(')'));
    word_items_.push_back({std::move(list_id), level, ordered, inlines_of(element, style, depth)});
}

/// The items of one word-processor list from `next` on, down to the first item below `level`. Lists nested
/// deeper than the tree's own bound take deeper items as their own.
Block word_list(std::span<WordItem> run, size_t& next, size_t level, size_t depth = 0) {
    // `next` must lie within `run`, and its item decides the kind of the whole list. Callers pass
    // that item's own level, so each call takes at least one item and their loops end.
    List list{.ordered = run[next].ordered};
    while (next < run.size() && run[next].level >= level) {
        WordItem& item = run[next];
        // Levels 1, 2, 2, 1 give two items, the first also holding a list of two. A jump from 1 to
        // 3 adds one nested list, not two.
        if (item.level > level && depth < html::max_nesting) {
            Block nested = word_list(run, next, item.level, depth + 1);
            if (list.items.empty())
                list.items.emplace_back();
            list.items.back().push_back(std::move(nested));
            // The nested call has already moved `next` past the items it took.
            continue;
        }
        auto& blocks = list.items.emplace_back();
        if (!item.pieces.empty())
            blocks.push_back({Paragraph{std::move(item.pieces)}});
        ++next;
    }
    return {std::move(list)};
}

void Collector::fold_word_items() {
    // Emptying the member first means that no item is folded twice.
    auto items = std::exchange(word_items_, {});
    for (size_t start = 0; start < items.size();) {
        size_t end = start + 1;
        // Only neighbours with the same id belong together: ids "l0", "l0", "l1", "l0" make three
        // runs.
        while (end < items.size() && items[end].list_id == items[start].list_id)
            ++end;
        const auto run = std::span(items).subspan(start, end - start);
        // A run can give several lists: levels 2, 1 make two, because the first list stops at an
        // item below its own level.
        for (size_t next = 0; next < run.size();)
            blocks_.push_back(word_list(run, next, run[next].level));
        start = end;
    }
}

}  // namespace

Blocks read_html(std::string_view html) {
    const auto tree = html::parse_tree(replace_all(html, "\r\n", "\n"));
    // Without a tree there are no blocks, which to_latex answers with no conversion.
    if (!tree)
        return {};
    Collector collector;
    collector.walk(*tree, Style{}, 0);
    return std::move(collector).finish();
}

}  // namespace quorbin::latex::paste
