/*
 * Runs the examples of the CommonMark specification through the parser. Each example is cut out of
 * the specification's text, its Markdown is parsed into a syntax tree, and a small writer turns
 * the tree into HTML. The result and the expected HTML are both normalised before they are
 * compared, because the tree leaves out some details that the examples show.
 */
#include "support/codec.h"
#include "support/string_map.h"
#include "support/strings.h"
#include "tamsi/base/text/markdown/syntax.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <span>
#include <sstream>

namespace quorbin::tamsi::base::text::markdown {
namespace {

using enum SyntaxKind;

std::string escaped(std::string text) {
    // The ampersand has to come first, or the entities made for the other characters would be
    // escaped again: "<" would end as "&amp;lt;".
    for (const auto& [raw, entity] :
         {StringHalves{"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"\"", "&quot;"}})
        text = replace_all(text, raw, entity);
    return text;
}

/// Writes a tree as the examples expect it.
class HtmlWriter {
public:
    // Collects definitions before anything is written, since a reference may stand above its
    // definition. The writer keeps pointers into the tree, which must outlive it.
    explicit HtmlWriter(const SyntaxNode& root) { collect(root); }

    std::string write(const SyntaxNode& node) const {
        const auto inner = join(node.children, "", [&](const auto& child) { return write(child); });
        const auto tag = [&](const std::string& name, const std::string& attributes = "") {
            return fmt::format("<{0}{1}>{2}{3}</{0}>", name, attributes, inner, escaped(node.value));
        };
        const bool is_reference = node.kind == LinkReference || node.kind == ImageReference;
        // A reference takes its address and title from the definition, but its text from itself.
        const SyntaxNode& target = is_reference ? *definitions_.at(node.identifier) : node;
        // A percent sign is among the characters kept, so an address that is already encoded is
        // not encoded twice.
        const auto url = escaped(percent_encode(target.url, "%/:?#@!$&'()*+,;="));
        const auto title = target.title ? fmt::format(" title=\"{}\"", escaped(*target.title)) : "";
        switch (node.kind) {
        case Blockquote: return tag("blockquote");
        case List:
            // Only ordered lists have a number. A start of 1 is HTML's default and is left out,
            // while 0 or 3 is written.
            return tag(node.number ? "ol" : "ul",
                       node.number.value_or(1) == 1 ? "" : fmt::format(" start=\"{}\"", *node.number));
        case ListItem: return tag("li");
        case Paragraph: return tag("p");
        case Heading: return tag(fmt::format("h{}", *node.number));
        case ThematicBreak: return "<hr />";
        case Code: {
            const auto lang =
                node.info.empty() ? "" : fmt::format(" class=\"language-{}\"", split(node.info, ' ')[0]);
            return "<pre>" + tag("code", lang) + "</pre>";
        }
        case HtmlBlock:
        // Raw HTML goes out as it came, without escaping.
        case Html: return node.value;
        case Emphasis: return tag("em");
        case Strong: return tag("strong");
        case InlineCode: return tag("code");
        case Break: return "<br />\n";
        case Link:
        case LinkReference: return tag("a", fmt::format(" href=\"{}\"{}", url, title));
        case Image:
        case ImageReference:
            return fmt::format("<img src=\"{}\" alt=\"{}\"{} />", url, escaped(node.value), title);
        default: return inner + escaped(node.value);
        }
    }

private:
    void collect(const SyntaxNode& node) {
        if (node.kind == Definition)
            definitions_.emplace(node.identifier, &node);
        for (const auto& child : node.children)
            collect(child);
    }

    StringMap<const SyntaxNode*> definitions_;
};

/// Without what the tree does not record: whether a list is tight, and the line ends around tags.
std::string comparable(std::string html) {
    for (const auto& [from, to] : {StringHalves{">\n", ">"}, {"\n<", "<"}, {"<p>", "¶"}, {"</p>", "¶"}}) {
        // One pass is not enough: ">\n\n" becomes ">\n", which matches again. Every replacement is
        // shorter than what it replaces, so the loop ends.
        while (html.contains(from))
            html = replace_all(html, from, to);
    }
    // A tight list has no paragraph tags and a loose one does, so an example with a list item
    // loses its paragraph marks throughout.
    return std::string(trim_end(html.contains("<li>") ? replace_all(html, "¶", "") : html));
}

TEST(CommonMark, EveryExampleOfTheStandardParsesAsItShould) {
    std::stringstream file;
    file << std::ifstream(COMMONMARK_EXAMPLES).rdbuf();
    const auto text = replace_all(file.str(), "→", "\t");
    const std::string fence(32, '`');
    const auto examples = split(text, fence + " example");
    // A file that could not be read gives an empty text and fails here, not by passing with no
    // examples.
    ASSERT_GT(examples.size(), 600U) << "run scripts/setup";
    // The first part is what precedes the first example.
    for (const auto example : std::span(examples).subspan(1)) {
        const auto [source, html] = *split_once(split_once(example, fence)->first, "\n.\n");
        // Drops the newline after the word "example" and puts back the one that the separator took
        // from the source's last line.
        const auto markdown = std::string(source.substr(1)) + '\n';
        // Turns off syntax that the standard does not have.
        const auto root = parse_syntax(markdown, {.math = false, .bare_links = false});
        EXPECT_EQ(comparable(HtmlWriter(root).write(root)), comparable(std::string(html))) << markdown;
    }
}

}  // namespace
}  // namespace quorbin::tamsi::base::text::markdown
