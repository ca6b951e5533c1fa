#pragma once

#include "support/string_map.h"
#include "tamsi/base/text/model/markdown_node.h"

#include <functional>

namespace quorbin {
class Context;
class Div;
class Element;
}  // namespace quorbin

namespace quorbin::tamsi::base::text {

struct InlineElement;
struct InlinePicture;
struct InlineRenderContext;

namespace markdown {
struct SyntaxNode;
}

/// The text that is being parsed, as a parse hook sees it.
struct MarkdownParseContext {
    /// The ranges of syntax nodes count from its start.
    std::string_view source;
    /// Where it lies in the whole document.
    size_t offset = 0;

    std::string_view node_source(const markdown::SyntaxNode& node) const;
    Span span(const markdown::SyntaxNode& node) const;
};

/// A kind of inline object: how it is written, if it can be, and how it is drawn.
class MarkdownPlugin {
public:
    virtual ~MarkdownPlugin() = default;

    virtual SharedString name() const = 0;
    /// Claims `node` by returning what it becomes. Runs on any thread.
    virtual std::optional<MarkdownNode> parse_inline(const markdown::SyntaxNode&,
                                                     const MarkdownParseContext&) const {
        return std::nullopt;
    }
    virtual std::optional<InlineElement>
    render_inline(const MarkdownNode& node, const InlineRenderContext& run, Context& context) const = 0;
    /// Where what `render_inline` gives `node` has a size that its payload settles in a run, text style and
    /// theme fonts, with nothing loaded later: a text that nodes of another size never give. A flow then
    /// takes the size again while the text stays, and makes the element only where it is drawn. Empty by
    /// default.
    virtual std::string size_key(const MarkdownNode& node) const;
    /// Where `node` is drawn as a picture alone, of a size that its run of text does not change: the flow
    /// then paints that in place of `render_inline`'s element. Nothing by default.
    virtual std::optional<InlinePicture> inline_picture(const MarkdownNode& node) const;
};

/// A client's additions to Markdown. It is filled once and then shared, also with the threads that parse: so
/// its functions must not hold entities or handlers. Registering a name again replaces what it had.
struct MarkdownExtensions {
    using Parser =
        std::function<std::optional<MarkdownNode>(const markdown::SyntaxNode&, const MarkdownParseContext&)>;
    using BlockRenderer = std::function<Element(const MarkdownNode&, Context&)>;
    using SurfaceRenderer = std::function<Div(Context&)>;

    /// Component elements and expressions in braces, in place of raw HTML.
    bool mdx = false;
    bool frontmatter = false;
    bool disable_html = false;

    /// The first to return a node claims the syntax node.
    std::vector<Parser> block_parsers;
    std::vector<Parser> inline_parsers;
    StringMap<BlockRenderer> block_renderers;
    StringMap<std::shared_ptr<const MarkdownPlugin>> inline_renderers;
    /// A quote that opens with "[!NAME]" gets the box registered under that name in small letters.
    StringMap<SurfaceRenderer> block_surfaces;

    static const std::shared_ptr<const MarkdownExtensions>& none();

    void push_block_renderer(std::string name, BlockRenderer renderer);
    void plugin(std::shared_ptr<const MarkdownPlugin> plugin);

    /// These give nothing if the name is not registered.
    std::optional<Element> render_block(const MarkdownNode& node, Context& context) const;
    std::optional<InlineElement> render_inline(const MarkdownNode& node, const InlineRenderContext& run,
                                               Context& context) const;
    std::optional<InlinePicture> inline_picture(const MarkdownNode& node) const;
    /// With the node's name before it.
    std::string size_key(const MarkdownNode& node) const;
    std::optional<Div> render_block_surface(std::string_view name, Context& context) const;
    std::optional<SharedString> block_surface_name(std::string_view name) const;

    /// Whether the two have the same switches, as many hooks and the same names.
    bool has_same_parser_configuration(const MarkdownExtensions& other) const;
};

using SharedExtensions = std::shared_ptr<const MarkdownExtensions>;

}  // namespace quorbin::tamsi::base::text
