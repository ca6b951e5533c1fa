/*
 * Parses the text of one block into a tree of inline nodes. The lines are joined into one string,
 * and a single pass from left to right turns it into a flat list of items, noting where emphasis
 * and brackets may open or close. Once a pair is known, the items between its ends are moved into
 * a new parent node, innermost pairs first. Offsets refer to the joined text until move_to_source
 * translates them at the end. The tag matching at the bottom works on any list of siblings.
 */
#include "tamsi/base/text/markdown/inline_parser.h"

#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"
#include "tamsi/base/text/markdown/scan.h"

#include <algorithm>
#include <list>
#include <map>

namespace quorbin::tamsi::base::text::markdown {

JoinedLines::JoinedLines(std::string_view source, std::span<const Range> lines) : lines_(lines) {
    for (const Range line : lines) {
        // Testing `starts_` rather than the text gives an empty first line its line end too. The
        // lines "ab" and "cd" give "ab\ncd" with starts 0 and 3.
        if (!starts_.empty())
            text_ += '\n';
        starts_.push_back(text_.size());
        text_ += slice(source, line);
    }
    // Only the last line loses its trailing blanks here. On the others they decide whether the
    // line end is a hard break.
    text_.resize(trim_end(text_, " \t").size());
}

size_t JoinedLines::line_at(size_t offset) const {
    return static_cast<size_t>(std::ranges::upper_bound(starts_, offset) - starts_.begin()) - 1;
}

size_t JoinedLines::to_source(size_t offset) const {
    const size_t line = line_at(offset);
    // If the second line starts at source byte 7 and at 3 in the joined text, offset 4 leads to 8.
    return lines_[line].start + offset - starts_[line];
}

namespace {

using enum SyntaxKind;

void append_plain_text(std::string& text, const SyntaxNode& node) {
    // A break has no value of its own, so it is spelled out.
    text += node.kind == Break ? "\n" : node.value;
    for (const auto& child : node.children)
        append_plain_text(text, child);
}

/// Joins it to a text that comes just before.
void append_node(std::vector<SyntaxNode>& nodes, SyntaxNode node) {
    // Runs of delimiters that were used up leave such empty texts behind.
    if (node.kind == Text && node.value.empty())
        return;
    if (node.kind != Text || nodes.empty() || nodes.back().kind != Text) {
        nodes.push_back(std::move(node));
        return;
    }
    nodes.back().value += node.value;
    // The range can be longer than the value, since an escape takes two bytes and shows one.
    nodes.back().range.end = node.range.end;
}

bool counts_as_punctuation(char32_t c) {
    return unicode::is_punctuation(c) || unicode::is_symbol(c);
}

/// The delimiter-stack algorithm of the CommonMark specification. Ranges are in the joined text until the
/// end.
class InlineParser {
public:
    InlineParser(std::string_view text, const KnownLabels& labels, SyntaxOptions options)
        : text_(text), labels_(labels), options_(options) {}

    std::vector<SyntaxNode> parse() {
        // The loop ends because each round moves on: a construct that returns false has left `at_`
        // alone, and read_text then takes at least one byte.
        while (at_ < text_.size()) {
            if (!read_construct())
                read_text();
        }
        // Pairs what no link has taken. Brackets that found no partner are in the list as text
        // already.
        resolve_emphasis(0);
        SyntaxNode root;
        adopt(root, items_.begin(), items_.end());
        return std::move(root.children);
    }

private:
    // `height` is how many levels of wrapped nodes lie inside the item. wrap keeps it below
    // `max_nesting`.
    struct Item {
        SyntaxNode node;
        size_t height = 0;
    };
    using Place = std::list<Item>::iterator;

    // `length` stays that of the whole run as it was read, which the pairing rules need. What is
    // left to use is the length of the text at `place`.
    struct Delimiter {
        Place place;
        char mark;
        size_t start;
        size_t length;
        bool can_open;
        bool can_close;
    };

    struct Bracket {
        Place place;
        bool is_image;
    };

    std::string_view rest() const { return text_.substr(at_); }

    // The item covers `size` bytes from the current offset, which then moves past them. The
    // reference stays good while other items come and go, as the list does not move its elements.
    SyntaxNode& add(SyntaxKind kind, size_t size, std::string value = {}) {
        items_.push_back({{.kind = kind, .range = Range::sized(at_, size), .value = std::move(value)}});
        at_ += size;
        return items_.back().node;
    }

    Place add_literal(size_t size, SyntaxKind kind = Text) {
        add(kind, size, sanitized(slice_to(rest(), size)));
        return std::prev(items_.end());
    }

    // True means that input was consumed; false sends the byte to read_text. Alternatives are
    // tried in order: an autolink before a tag, and a footnote before a plain bracket.
    bool read_construct() {
        switch (text_[at_]) {
        case '\\': return read_escape();
        case '&': return read_reference();
        case '`': return read_code(InlineCode);
        case '$': return options_.math && read_code(InlineMath);
        case '{': return options_.mdx && read_expression();
        case '<': return read_autolink() || read_html();
        case '*':
        case '_':
        case '~': return read_delimiters();
        case '!':
        case '[': return read_footnote() || open_bracket();
        case ']': return close_bracket();
        case ' ':
        case '\t': return read_blanks();
        default: return read_bare_link();
        }
    }

    void read_text() {
        // The first byte is taken unseen, because whatever it might have started has just been
        // refused.
        size_t end = at_ + 1;
        while (end < text_.size() && !may_start_construct(end))
            ++end;
        add_literal(end - at_);
    }

    bool may_start_construct(size_t offset) const {
        const char c = text_[offset];
        // Blanks matter only if they reach a line end, and only the first of a run looks ahead, so
        // a long run is not scanned once for each of its blanks. The offset must be above 0.
        if (ascii::is_blank(c))
            return !ascii::is_blank(text_[offset - 1]) && byte_at(text_, skip_blanks(text_, offset)) == '\n';
        return std::string_view("\\&`${<*_~![]").contains(c) || bare_link_at(offset);
    }

    bool read_blanks() {
        const size_t end = skip_blanks(text_, at_);
        const auto blanks = slice(text_, {at_, end});
        // "a  \nb" gives one break of 3 bytes. With fewer than two spaces at the end, the blanks
        // vanish and the line end stays as text, which flowing later turns into a space or
        // nothing.
        if (byte_at(text_, end) != '\n')
            add_literal(blanks.size());
        else if (blanks.ends_with("  "))
            add(Break, blanks.size() + 1);
        else
            add(Text, blanks.size() + 1, "\n");
        return true;
    }

    bool read_escape() {
        const char next = byte_at(text_, at_ + 1);
        if (next == '\n')
            add(Break, 2);
        else if (ascii::is_punctuation(next))
            add(Text, 2, {next});
        else
            return false;
        return true;
    }

    bool read_reference() {
        auto reference = scan_character_reference(rest());
        if (reference)
            add(Text, reference->size, std::move(reference->value));
        return reference.has_value();
    }

    /// The next run of exactly `length` times `mark`. A search that fails has seen every run there is.
    std::optional<size_t> find_run(char mark, size_t length, size_t from) {
        auto& runs = runs_[mark];
        // Searches for a mark move only to the right, so after one that reached the end, the last
        // start of each length settles the matter. A length that was not seen has 0, which lies
        // before any `from`. This keeps many unclosed runs from scanning the rest of the text each
        // time.
        if (runs.complete && runs.last_start[length] < from)
            return std::nullopt;
        while ((from = text_.find(mark, from)) != text_.npos) {
            const size_t found = run_length(text_, from);
            runs.last_start[found] = std::max(runs.last_start[found], from);
            // In "`` a ` b ``" the single mark at 5 is passed over, and the pair at 9 is the
            // match.
            if (found == length)
                return from;
            from += found;
        }
        runs.complete = true;
        return std::nullopt;
    }

    bool read_code(SyntaxKind kind) {
        const size_t length = run_length(text_, at_);
        const auto closer = find_run(text_[at_], length, at_ + length);
        // The whole run becomes text at once, or its tail would be tried as a shorter opener.
        if (!closer) {
            add_literal(length);
            return true;
        }
        auto code = replace_all(slice(text_, {at_ + length, *closer}), "\n", " ");
        // One space goes from each side, so that code can start or end with a backtick: "`` `a`
        // ``" shows "`a`". Code made of spaces only keeps them; there the run is as long as the
        // code.
        if (code.starts_with(' ') && code.ends_with(' ') && run_length(code) < code.size())
            code = slice(code, {1, code.size() - 1});
        add(kind, *closer + length - at_, sanitized(code));
        return true;
    }

    bool read_expression() {
        const auto size = scan_expression(rest());
        if (size)
            add(Expression, *size, sanitized(slice(rest(), {1, *size - 1})));
        // The braces are part of the range but not of the value: "{a}" has size 3 and the value
        // "a".
        return size.has_value();
    }

    void add_link(Scanned link, size_t margin) {
        // Must be worked out before `add` moves the offset. The margin of 1 leaves out the angle
        // brackets of an autolink, while a bare link has none.
        const Range shown{at_ + margin, at_ + link.size - margin};
        auto& node = add(Link, link.size);
        node.url = std::move(link.value);
        node.children.push_back({.kind = Text, .range = shown, .value = sanitized(slice(text_, shown))});
    }

    bool read_autolink() {
        auto link = scan_autolink(rest());
        if (link)
            add_link(*link, 1);
        return link.has_value();
    }

    std::optional<Scanned> bare_link_at(size_t offset) const {
        // A bare link starts only at the beginning of a word, and not after a slash. An open
        // bracket rules it out, as its text may turn out to be a link and links do not nest.
        const char before = byte_at(text_, offset - 1);
        if (!options_.bare_links || !brackets_.empty() || !ascii::is_alphanumeric(text_[offset]) ||
            ascii::is_alphanumeric(before) || before == '/')
            return std::nullopt;
        return scan_bare_link(text_.substr(offset));
    }

    bool read_bare_link() {
        auto link = bare_link_at(at_);
        if (link)
            add_link(*link, 0);
        return link.has_value();
    }

    /// What closes the comment, declaration or the like that starts here; empty if none does.
    std::string_view html_terminator() const {
        // The longer openings are tested before "<!", which they also begin with. An empty result
        // stands for none of these.
        if (rest().starts_with("<!--"))
            return "-->";
        if (rest().starts_with("<![CDATA["))
            return "]]>";
        if (rest().starts_with("<?"))
            return "?>";
        return rest().starts_with("<!") && ascii::is_alpha(byte_at(text_, at_ + 2)) ? ">" : "";
    }

    bool read_html() {
        // Component syntax needs its tags even if HTML is turned off.
        if (!options_.html && !options_.mdx)
            return false;
        if (const auto tag = scan_html_tag(rest(), options_.mdx ? TagSyntax::Component : TagSyntax::Html)) {
            add_literal(tag->size, Html);
            return true;
        }
        const auto terminator = html_terminator();
        // A terminator that was not found ahead is not there for later openings either, so one
        // failed search for each is enough.
        if (terminator.empty() || missing_terminators_.contains(terminator))
            return false;
        // Starting at 2 lets "<!-->" be a whole comment, while the "?" of "<?>" cannot serve as
        // both opening and end.
        const size_t end = rest().find(terminator, 2);
        if (end == text_.npos) {
            missing_terminators_.emplace(terminator);
            return false;
        }
        add_literal(end + terminator.size(), Html);
        return true;
    }

    bool read_delimiters() {
        const char mark = text_[at_];
        const size_t start = at_;
        const size_t length = run_length(text_, at_);
        // The edges of the text count as whitespace.
        const char32_t before = utf8::char_before(text_, at_).value_or(' ');
        const char32_t after = utf8::char_at(text_, at_ + length).value_or(' ');
        // A run can open if it leans on what follows, and close if it leans on what precedes.
        // Punctuation on the inner side counts only if the outer side is whitespace or punctuation
        // too.
        const auto flanks = [](char32_t inner, char32_t outer) {
            return !unicode::is_whitespace(inner) &&
                   (!counts_as_punctuation(inner) || unicode::is_whitespace(outer) ||
                    counts_as_punctuation(outer));
        };
        const bool left = flanks(after, before);
        const bool right = flanks(before, after);
        // An underscore inside a word does nothing: in "a_b_c" both runs lean both ways with
        // letters around them, so they can neither open nor close. With "*" they could do both.
        const bool can_open = left && (mark != '_' || !right || counts_as_punctuation(before));
        const bool can_close = right && (mark != '_' || !left || counts_as_punctuation(after));
        // The run goes in as plain text, and pairing later eats into it. What finds no partner is
        // thus already right, including runs of three or more "~".
        const auto place = add_literal(length);
        if ((can_open || can_close) && (mark != '~' || length <= 2))
            delimiters_.push_back({place, mark, start, length, can_open, can_close});
        return true;
    }

    static bool pairs_with(const Delimiter& opener, const Delimiter& closer) {
        if (opener.mark != closer.mark)
            return false;
        if (opener.mark == '~')
            return opener.length == closer.length;
        // In "*a**b*" the middle run could open or close. With the first its length sums to 3, and
        // 2 is no multiple of 3, so they do not pair. The last "*" then pairs with the first,
        // around "a**b".
        const bool ambiguous = opener.can_close || closer.can_open;
        return !ambiguous || (opener.length + closer.length) % 3 != 0 || closer.length % 3 == 0;
    }

    /// Pairs up, and then forgets, the delimiters from the offset `from` on.
    void resolve_emphasis(size_t from) {
        // Delimiters are added as they are read, so they are sorted by start and can be searched.
        const auto first = std::ranges::lower_bound(delimiters_, from, {}, &Delimiter::start);
        std::vector<Delimiter> openers;
        // For each sort of closer, the offset before which no opener suits it.
        std::map<std::tuple<char, bool, size_t>, size_t> floors;
        for (const Delimiter& closer : std::span(first, delimiters_.end())) {
            // The key holds all that pairs_with looks at in a closer, so a failed search holds for
            // later closers of the same sort. They need not look below the floor again.
            auto& floor = floors[{closer.mark, closer.can_open, closer.length % 3}];
            // A run can close more than once. In "***a***" the first round uses two marks for a
            // strong node, the second uses the last ones for an emphasis around it.
            while (closer.can_close && !closer.place->node.value.empty()) {
                const auto opener =
                    std::find_if(openers.rbegin(), openers.rend(), [&](const Delimiter& other) {
                        return other.start < floor || pairs_with(other, closer);
                    });
                if (opener == openers.rend() || opener->start < floor) {
                    floor = closer.start;
                    break;
                }
                // Openers between the two are given up, since a pair made with them later would
                // cross this one. They stay as text.
                openers.erase(opener.base(), openers.end());
                emphasize(openers.back(), closer);
                if (openers.back().place->node.value.empty())
                    openers.pop_back();
            }
            // A run that could do both opens with whatever closing has left of it.
            if (closer.can_open && !closer.place->node.value.empty())
                openers.push_back(closer);
        }
        // When a link closes, the items of these delimiters are about to be moved into it, so no
        // iterator to them may stay behind.
        delimiters_.erase(first, delimiters_.end());
    }

    void emphasize(const Delimiter& opener, const Delimiter& closer) {
        auto& left = opener.place->node;
        auto& right = closer.place->node;
        // Two marks are used if both sides have them, else one. For "~" both runs are of equal
        // length, so they are used up whole.
        const size_t used = std::min({left.value.size(), right.value.size(), size_t{2}});
        left.value.resize(left.value.size() - used);
        right.value.resize(right.value.size() - used);
        // The marks nearest to the content are taken, so the rest stays outside. For "**a**" the
        // left range shrinks to end at 0 and the right one to start at 5, and the new node covers
        // 0 to 5, marks included.
        left.range.end -= used;
        right.range.start += used;
        const SyntaxKind kind = closer.mark == '~' ? Delete : used == 2 ? Strong : Emphasis;
        wrap({.kind = kind, .range = {left.range.end, right.range.start}}, std::next(opener.place),
             closer.place);
    }

    /// Moves items into `parent`, and returns its height.
    size_t adopt(SyntaxNode& parent, Place first, Place last) {
        size_t height = 0;
        for (auto& item : std::ranges::subrange(first, last)) {
            height = std::max(height, item.height);
            append_node(parent.children, std::move(item.node));
        }
        // The nodes have been moved from by now; any iterator into this stretch ends here.
        items_.erase(first, last);
        return height + 1;
    }

    void wrap(SyntaxNode parent, Place first, Place last) {
        size_t height = adopt(parent, first, last);
        const bool is_image = parent.kind == Image || parent.kind == ImageReference;
        // An image keeps only the plain text of its content, as its value. Any other node that
        // would nest too deeply becomes a text of what it holds, which bounds the depth for
        // everything that walks the tree by recursion.
        if (is_image || height >= max_nesting) {
            for (const auto& child : std::exchange(parent.children, {}))
                append_plain_text(parent.value, child);
            parent.kind = is_image ? parent.kind : Text;
            height = 0;
        }
        items_.insert(last, {std::move(parent), height});
    }

    bool read_footnote() {
        const auto label = scan_footnote_label(rest());
        if (!label)
            return false;
        auto identifier = normalize_label(label->value);
        // Without a definition in the document, "[^a]" is left to the bracket rules.
        if (!labels_.footnotes.contains(identifier))
            return false;
        add(FootnoteReference, label->size).identifier = std::move(identifier);
        return true;
    }

    bool open_bracket() {
        const bool is_image = text_[at_] == '!';
        // If the document has footnotes, the "!" of "![^a]" stays text, so that the footnote can
        // be read at the next byte.
        if (is_image &&
            (!rest().starts_with("![") || (rest().starts_with("![^") && !labels_.footnotes.empty())))
            return false;
        brackets_.push_back({add_literal(is_image ? 2 : 1), is_image});
        return true;
    }

    /// The link that the bracket here ends, whose text starts with the bracket at `start`.
    std::optional<SyntaxNode> scan_link(size_t start, bool is_image) const {
        const size_t after = at_ + 1;
        // An inline target in parentheses comes first, then a label in brackets, and last the text
        // of the bracket itself as the label.
        if (auto target = scan_inline_target(text_.substr(after))) {
            return SyntaxNode{.kind = is_image ? Image : Link,
                              .range = {start, after + target->size},
                              .url = std::move(target->url),
                              .title = std::move(target->title)};
        }
        auto label = scan_label(text_.substr(after));
        // Fixed before the label is replaced, so the empty brackets of "[a][]" belong to the link:
        // the text ends at 3 and the link at 5.
        const size_t end = after + (label ? label->size : 0);
        if (!label || label->value.empty()) {
            label = scan_label(slice(text_, {start, after}));
            // The label must take in the bracketed text as a whole, up to the "]" here.
            if (!label || label->size != after - start)
                return std::nullopt;
        }
        auto identifier = normalize_label(label->value);
        // A label nobody defined makes no link. In "[a][b]" with "b" unknown, the first bracket is
        // not tried with "a" instead.
        if (!labels_.links.contains(identifier))
            return std::nullopt;
        return SyntaxNode{.kind = is_image ? ImageReference : LinkReference,
                          .range = {start, end},
                          .label = std::move(label->value),
                          .identifier = std::move(identifier)};
    }

    bool close_bracket() {
        if (brackets_.empty())
            return false;
        // Copied, because the bracket is removed next. It goes even if no link comes of it, so a
        // later "]" meets the bracket further out.
        const auto [place, is_image] = brackets_.back();
        brackets_.pop_back();
        // For "![" at 4 the range is 4 to 6: the label is scanned from the "[" at 5, while the
        // finished node starts at 4. An opener that lies before the end of the last link would
        // enclose that link, which only an image may do.
        const Range opener = place->node.range;
        // No link holds another.
        auto link =
            is_image || opener.start >= last_link_end_ ? scan_link(opener.end - 1, is_image) : std::nullopt;
        if (!link)
            return false;
        link->range.start = opener.start;
        at_ = link->range.end;
        if (!is_image)
            last_link_end_ = at_;
        // Pairs the emphasis inside the brackets before the items move, so none can reach across
        // the edge of the link.
        resolve_emphasis(opener.end);
        // Erasing the text of the opening bracket gives the first item of the content. The "]" has
        // never become an item.
        wrap(std::move(*link), items_.erase(place), items_.end());
        return true;
    }

    struct Runs {
        // For each length of run, the offset where the last one seen starts.
        std::map<size_t, size_t> last_start;
        bool complete = false;
    };

    std::string_view text_;
    const KnownLabels& labels_;
    SyntaxOptions options_;
    size_t at_ = 0;
    // A list, because delimiters and brackets hold iterators that must outlive insertions and
    // removals around them.
    std::list<Item> items_;
    std::vector<Delimiter> delimiters_;
    std::vector<Bracket> brackets_;
    // In the joined text; images do not move it.
    size_t last_link_end_ = 0;
    std::map<char, Runs> runs_;
    StringSet missing_terminators_;
};

void move_to_source(std::vector<SyntaxNode>& nodes, const JoinedLines& lines) {
    for (auto& node : nodes) {
        node.range = lines.to_source(node.range);
        move_to_source(node.children, lines);
    }
}

}  // namespace

std::vector<SyntaxNode> parse_inlines(const JoinedLines& lines, const KnownLabels& labels,
                                      SyntaxOptions options) {
    auto nodes = InlineParser(lines.text(), labels, options).parse();
    // Turns each remaining tag into a Component node, which holds the nodes up to its closing tag
    // if there is one.
    if (options.mdx)
        fold_components(nodes, Component);
    move_to_source(nodes, lines);
    return nodes;
}

std::vector<std::optional<size_t>> matching_close_tags(std::span<const SyntaxNode> siblings) {
    std::vector<std::optional<size_t>> closers(siblings.size());
    // Each name has its own stack, so pairs of different names may cross: "<b><i></b></i>" gives 0
    // with 2 and 1 with 3. Callers take the first pair as a whole and match again among the nodes
    // inside it.
    StringMap<std::vector<size_t>> open;
    for (size_t i = 0; i < siblings.size(); ++i) {
        const auto tag =
            siblings[i].kind == Html ? scan_html_tag(siblings[i].value, TagSyntax::Component) : std::nullopt;
        if (!tag)
            continue;
        auto& same_name = open[tag->name];
        if (tag->kind == HtmlTag::Kind::Opening) {
            same_name.push_back(i);
        } else if (tag->kind == HtmlTag::Kind::Closing && !same_name.empty()) {
            closers[same_name.back()] = i;
            same_name.pop_back();
        }
    }
    return closers;
}

void fold_components(std::vector<SyntaxNode>& nodes, SyntaxKind kind, size_t depth) {
    const auto closers = matching_close_tags(nodes);
    std::vector<SyntaxNode> folded;
    for (size_t i = 0; i < nodes.size(); ++i) {
        auto& node = folded.emplace_back(std::move(nodes[i]));
        if (node.kind == Html) {
            // A tag without a partner, or one at the depth limit, gives a node with no children.
            const size_t last = depth < max_nesting ? closers[i].value_or(i) : i;
            // The range takes in both tags, while the children leave them out. The loop then goes
            // on after the closing tag.
            node = {.kind = kind, .range = {node.range.start, nodes[last].range.end}};
            for (size_t child = i + 1; child < last; ++child)
                node.children.push_back(std::move(nodes[child]));
            i = std::max(i, last);
        }
        // The blocks inside any other block have been folded already.
        if (kind == Component || node.kind == kind)
            fold_components(node.children, kind, depth + 1);
    }
    nodes = std::move(folded);
}

}  // namespace quorbin::tamsi::base::text::markdown
