/*
 * Walks a parsed tree depth first and appends its HTML to one string, leaving out what a parser
 * puts back and white space that would not show. Each step carries a link to its parent's place on
 * the call stack, so that a text can look past its own element for the nearest block edge. Nodes
 * must be visited in document order, because one flag remembers across them whether the text
 * written last ended in white space.
 */
#include "tamsi/base/text/html/minifier.h"

#include "support/ascii.h"
#include "support/strings.h"

#include <algorithm>

namespace quorbin::tamsi::base::text::html {

namespace {

constexpr std::string_view whitespace = " \t\n\f\r";

constexpr std::string_view block_names = "address article aside blockquote body br dd details dialog div dl "
                                         "dt fieldset figcaption figure footer form "
                                         "h1 h2 h3 h4 h5 h6 head header hgroup hr html li link main meta nav "
                                         "ol option p pre script section source "
                                         "table td th title tr ul";

constexpr std::string_view void_names =
    "area base br col command embed hr img input keygen link menuitem meta param source track wbr";

/// When the end tag of an element is implied.
struct EndTagRule {
    std::string_view elements;
    std::string_view followers;
    // Counts only where nothing but white space follows in the parent; with a later sibling,
    // `followers` alone decides.
    bool when_last;
};

constexpr EndTagRule end_tag_rules[] = {
    {"p",
     "address article aside blockquote div dl fieldset footer form h1 h2 h3 h4 h5 h6 header hr menu nav ol p "
     "pre section table ul",
     true},
    {"li", "li", true},
    {"dt", "dt dd", false},
    {"dd", "dt dd", true},
    {"option", "option optgroup", true},
    {"thead", "tbody tfoot", false},
    {"tbody", "tbody tfoot", true},
    {"tfoot", "", true},
    {"tr", "tr", true},
    {"td th", "td th", true},
};

bool is_block(const Node& node) {
    return is_one_of(node.name, block_names);
}

bool is_only_whitespace(const Node& node) {
    return node.is_text() && trim(node.text, whitespace).empty();
}

/// A node and the way to it.
struct Place {
    const Node& node;
    const Place* parent = nullptr;
    size_t index = 0;

    /// The nearest sibling in the direction of `step` that is more than white space.
    const Node* neighbour(ptrdiff_t step) const {
        // Going back from 0 wraps the unsigned index round to a huge value, which fails the size
        // test and ends the loop.
        for (size_t i = index + step; parent && i < parent->node.children.size(); i += step) {
            if (!is_only_whitespace(parent->node.children[i]))
                return &parent->node.children[i];
        }
        return nullptr;
    }

    /// Whether a block starts or ends before anything shows in the direction of `step`.
    bool is_at_block_edge(ptrdiff_t step) const {
        if (const Node* next = neighbour(step))
            return is_block(*next);
        // An inline parent is looked through: a text that opens a b that opens a p has no
        // neighbour before it, so the question moves up to the b, whose parent is a block.
        return !parent || is_block(parent->node) || parent->is_at_block_edge(step);
    }

    bool preserves_whitespace() const {
        return is_one_of(node.name, "pre textarea") || (parent && parent->preserves_whitespace());
    }
};

bool end_tag_may_be_omitted(const Place& place) {
    const auto& name = place.node.name;
    if (is_one_of(name, "html head body colgroup frame isindex basefont"))
        return true;
    const auto* rule =
        std::ranges::find_if(end_tag_rules, [&](const auto& r) { return is_one_of(name, r.elements); });
    if (rule == std::end(end_tag_rules))
        return false;
    if (const Node* next = place.neighbour(1))
        return is_one_of(next->name, rule->followers);
    const auto& parent = place.parent->node.name;
    // The end of these parents, or of a custom element, whose name holds a hyphen, does not imply
    // the end of a p.
    const bool paragraph_stays_open =
        parent.contains('-') || is_one_of(parent, "a audio del ins map noscript video");
    return rule->when_last && !(name == "p" && paragraph_stays_open);
}

bool start_tag_may_be_omitted(const Node& node) {
    if (!node.attributes.empty() || !is_one_of(node.name, "html head body"))
        return false;
    const auto first = std::ranges::find_if_not(node.children, is_only_whitespace);
    // A parser would put a leading style or script into the head and drop leading white space, so
    // either one keeps the body tag. An empty text yields the terminating zero here, which is not
    // white space.
    return node.name != "body" || first == node.children.end() ||
           !(is_one_of(first->name, "style script") || ascii::is_whitespace(first->text.c_str()[0]));
}

/// Keeps the first of each run of white space.
std::string collapsed(std::string_view text) {
    std::string result(text);
    const auto tail = std::ranges::unique(
        result, [](char a, char b) { return ascii::is_whitespace(a) && ascii::is_whitespace(b); });
    result.erase(tail.begin(), tail.end());
    return result;
}

class Minifier {
public:
    std::string output;

    void write(const Place& place) {
        const Node& node = place.node;
        if (node.is_text())
            return write_text(place);
        const bool is_void = is_one_of(node.name, void_names);
        // Inline elements leave the flag alone, so "a " before a b that holds " c" gives one
        // space. An image shows between two spaces, so both stay.
        if (is_void || is_block(node))
            after_whitespace_ = false;
        if (!start_tag_may_be_omitted(node))
            write_start_tag(node);
        for (size_t i = 0; i < node.children.size(); ++i)
            write({node.children[i], &place, i});
        if (!is_void && !end_tag_may_be_omitted(place))
            output += "</" + node.name + '>';
    }

private:
    void write_escaped(std::string_view text, char quote = '"') {
        for (const char c : text) {
            switch (c) {
            case '&': output += "&#38;"; break;
            case '<': output += "&lt;"; break;
            case '>': output += "&gt;"; break;
            // A double quote needs no case, as `write_start_tag` puts a value that holds one
            // between single quotes.
            case '\'': output += c == quote ? "&#39;" : "'"; break;
            default: output += c;
            }
        }
    }

    void write_text(const Place& place) {
        std::string_view text = place.node.text;
        const auto& parent = place.parent->node.name;
        if (place.preserves_whitespace()) {
            // A parser drops the line feed that directly follows these tags.
            if (place.index == 0 && text.starts_with('\n') && is_one_of(parent, "pre textarea"))
                output += '\n';
            return write_escaped(text);
        }
        // A parser decodes no character references in these, so escaping would change the code.
        if (is_one_of(parent, "style script")) {
            output += trim(text, whitespace);
            return;
        }
        if (after_whitespace_ || place.is_at_block_edge(-1))
            text = trim_start(text, whitespace);
        if (place.is_at_block_edge(1))
            text = trim_end(text, whitespace);
        // Returning early keeps the flag: after "a ", a b that holds only a space writes no text,
        // and a following " c" still loses its space.
        if (text.empty())
            return;
        auto shown = collapsed(text);
        std::ranges::replace_if(shown, [](char c) { return c == '\n' || c == '\r'; }, ' ');
        write_escaped(shown);
        after_whitespace_ = ascii::is_whitespace(text.back());
    }

    void write_start_tag(const Node& node) {
        output += '<' + node.name;
        for (const auto& [name, written] : node.attributes) {
            output += ' ' + name;
            const auto value = collapsed(trim(written, whitespace));
            if (value.empty())
                continue;
            const char quote = value.contains('"') ? '\'' : '"';
            // One quote or none, so that the same string can open and close the value: x stands
            // bare, while a value with a space inside is quoted.
            const std::string quotes(value.find_first_of(" \t\n\f\r=\"'") == value.npos ? 0 : 1, quote);
            output += '=' + quotes;
            write_escaped(value, quote);
            output += quotes;
        }
        output += '>';
    }

    // Whether the last collapsed text written ended in white space, with no block or void element
    // begun since.
    bool after_whitespace_ = false;
};

}  // namespace

std::string minify(const Node& root) {
    Minifier minifier;
    minifier.write({root});
    // A member of a local is not moved implicitly, so without the move the whole output would be
    // copied.
    return std::move(minifier.output);
}

}  // namespace quorbin::tamsi::base::text::html
