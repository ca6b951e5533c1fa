/*
 * Holds the parsers, renderers and surfaces that extend Markdown, and finds them by name. The name
 * a parser gives its node is the key under which the renderer is later looked up, so the two must
 * agree. A name that is not registered gives an empty result and no error, which leaves the caller
 * to choose a fallback.
 */
#include "tamsi/base/text/model/extensions.h"

#include "platform/element/div.h"
#include "support/ascii.h"
#include "tamsi/base/text/inline/flow_item.h"
#include "tamsi/base/text/markdown/syntax.h"

#include <algorithm>

namespace quorbin::tamsi::base::text {

std::string_view MarkdownParseContext::node_source(const markdown::SyntaxNode& node) const {
    return slice(source, node.range);
}

// Node ranges count from the start of the parsed text, and `offset` moves them into the document:
// 3-8 at offset 100 becomes 103-108. node_source() needs the range without that shift.
Span MarkdownParseContext::span(const markdown::SyntaxNode& node) const {
    return node.range + offset;
}

std::optional<InlinePicture> MarkdownPlugin::inline_picture(const MarkdownNode&) const {
    return std::nullopt;
}

std::string MarkdownPlugin::size_key(const MarkdownNode&) const {
    return {};
}

const SharedExtensions& MarkdownExtensions::none() {
    // Built on the first call and then shared by all callers, so the returned reference stays
    // valid.
    static const SharedExtensions empty = std::make_shared<MarkdownExtensions>();
    return empty;
}

void MarkdownExtensions::push_block_renderer(std::string name, BlockRenderer renderer) {
    // A second renderer under the same name replaces the first.
    block_renderers[std::move(name)] = std::move(renderer);
}

// One plugin serves both tables. The parser captures the shared pointer by value, so the plugin
// lives as long as that parser does, even if its entry among the renderers is replaced.
void MarkdownExtensions::plugin(std::shared_ptr<const MarkdownPlugin> plugin) {
    inline_renderers[plugin->name().str()] = plugin;
    inline_parsers.emplace_back(
        [plugin](const auto& node, const auto& context) { return plugin->parse_inline(node, context); });
}

std::optional<Element> MarkdownExtensions::render_block(const MarkdownNode& node, Context& context) const {
    const auto found = block_renderers.find(node.name.view());
    if (found == block_renderers.end())
        return std::nullopt;
    return found->second(node, context);
}

std::optional<InlineElement> MarkdownExtensions::render_inline(const MarkdownNode& node,
                                                               const InlineRenderContext& run,
                                                               Context& context) const {
    const auto found = inline_renderers.find(node.name.view());
    return found == inline_renderers.end() ? std::nullopt : found->second->render_inline(node, run, context);
}

std::optional<InlinePicture> MarkdownExtensions::inline_picture(const MarkdownNode& node) const {
    const auto found = inline_renderers.find(node.name.view());
    // Empty either because no plugin has the name or because the plugin has no picture for this
    // node.
    return found == inline_renderers.end() ? std::nullopt : found->second->inline_picture(node);
}

std::string MarkdownExtensions::size_key(const MarkdownNode& node) const {
    const auto found = inline_renderers.find(node.name.view());
    std::string key = found == inline_renderers.end() ? std::string() : found->second->size_key(node);
    // The name goes in front so that equal keys of two plugins stay apart, and the NUL marks where
    // it ends: without it, "a" with "bc" and "ab" with "c" would both give "abc". An empty key
    // stays empty.
    return key.empty() ? key : std::string(node.name.view()) + '\0' + key;
}

// Looks the name up as given, with no change of case, so it expects the form that
// block_surface_name() returns.
std::optional<Div> MarkdownExtensions::render_block_surface(std::string_view name, Context& context) const {
    const auto found = block_surfaces.find(name);
    return found == block_surfaces.end() ? std::nullopt : std::optional(found->second(context));
}

std::optional<SharedString> MarkdownExtensions::block_surface_name(std::string_view name) const {
    // Only the name asked for is put in small letters, so "NOTE" finds a surface registered as
    // "note". The registered key is what comes back.
    const auto found = block_surfaces.find(ascii::to_lower(name));
    return found == block_surfaces.end() ? std::nullopt : std::optional<SharedString>(found->first);
}

// Parsers are compared by number and the maps by their names, not by the functions behind them.
// Putting another renderer under an existing name therefore still counts as the same
// configuration.
bool MarkdownExtensions::has_same_parser_configuration(const MarkdownExtensions& other) const {
    const auto same_names = [](const auto& a, const auto& b) {
        // With equal sizes and unique names, checking one direction is enough: {a, b} and {a, c}
        // differ as soon as b is not found.
        return a.size() == b.size() &&
               std::ranges::all_of(a, [&](const auto& entry) { return b.contains(entry.first); });
    };
    return mdx == other.mdx && frontmatter == other.frontmatter && disable_html == other.disable_html &&
           block_parsers.size() == other.block_parsers.size() &&
           inline_parsers.size() == other.inline_parsers.size() &&
           same_names(block_renderers, other.block_renderers) &&
           same_names(inline_renderers, other.inline_renderers) &&
           same_names(block_surfaces, other.block_surfaces);
}

}  // namespace quorbin::tamsi::base::text
