#pragma once

#include "support/range.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::tamsi::base::text {
enum class ColumnAlign : std::uint8_t;
}

/// CommonMark with tables, tasks, strikethrough, footnotes, bare links and math. The parser is our own
/// because selections need the exact bytes of every node, which no packaged one gives.
namespace quorbin::tamsi::base::text::markdown {

/// No tree has more levels of blocks than this, nor of inlines. What nests deeper is read as text.
inline constexpr size_t max_nesting = 32;

enum class SyntaxKind : std::uint8_t {
    Root,
    Blockquote,
    List,
    ListItem,
    FootnoteDefinition,
    Paragraph,
    Heading,
    ThematicBreak,
    Code,
    Math,
    FrontMatter,
    HtmlBlock,
    Definition,
    Table,
    TableRow,
    TableCell,
    ComponentBlock,
    ExpressionBlock,
    Text,
    Emphasis,
    Strong,
    Delete,
    InlineCode,
    InlineMath,
    Break,
    Link,
    LinkReference,
    Image,
    ImageReference,
    FootnoteReference,
    Html,
    Component,
    Expression,
};

struct SyntaxNode {
    SyntaxKind kind = SyntaxKind::Root;
    /// In the parsed text, markers included.
    Range range;
    /// The decoded content of a node without children; an image's alternative text. Always valid UTF-8.
    std::string value;
    std::vector<SyntaxNode> children;

    /// Of links, images and definitions.
    std::string url;
    std::optional<std::string> title;
    /// Of references, definitions and footnotes: the label as written, and the form in which labels match.
    std::string label;
    std::string identifier;
    /// Of code and front matter: the language and what follows it.
    std::string info;
    /// A heading's level; the first number of an ordered list.
    std::optional<std::uint32_t> number;
    /// Of a list item.
    bool spread = false;
    std::optional<bool> checked;
    Range checkbox;
    /// Of a table.
    std::vector<ColumnAlign> aligns;
};

struct SyntaxOptions {
    bool html = true;
    bool math = true;
    bool mdx = false;
    bool frontmatter = false;
    /// Bare web and e-mail addresses.
    bool bare_links = true;
};

/// Any bytes give a tree.
SyntaxNode parse_syntax(std::string_view text, SyntaxOptions options = {});

}  // namespace quorbin::tamsi::base::text::markdown
