#include "tamsi/component/highlighter/syntax_context.h"

#include "support/ascii.h"
#include "support/rope.h"
#include "syntax/parser.h"
#include "tamsi/component/highlighter/language_registry.h"

namespace quorbin::tamsi::highlighter {
namespace {

using base::input::SyntaxContext;

constexpr std::chrono::milliseconds parse_time_limit{5};
/// No text this long parses within the limit.
constexpr size_t hopeless_size = 262'144;
/// When a shorter text misses the limit, a busy machine is to blame rather than its length.
constexpr size_t always_tried_size = 16'384;

std::optional<SyntaxContext> classify(std::string_view node_kind) {
    const std::string kind = ascii::to_lower(node_kind);
    if (kind == "template_substitution" || kind == "interpolation")
        return SyntaxContext::Code;
    if (kind.contains("comment"))
        return SyntaxContext::Comment;
    if (kind.contains("string"))
        return SyntaxContext::String;
    return std::nullopt;
}

bool starts_with_its_quote(std::string_view kind) {
    return kind == "string" || kind == "string_start" || kind == "string_literal" ||
           kind == "template_string" || kind == "raw_string_literal";
}

bool is_line_comment(syntax::Node node, const Rope& text) {
    const std::string head = text.slice(Range::sized(node.start(), 2));
    return node.kind() == "line_comment" ||
           (node.kind() == "comment" && (head == "//" || head.starts_with('#')));
}

SyntaxContext context_in(syntax::Node root, const Rope& text, size_t offset) {
    for (std::optional node = root.descendant_for(Range::at(offset)); node; node = node->parent()) {
        const auto context = node->is_named() ? classify(node->kind()) : std::nullopt;
        if (context == SyntaxContext::String && offset == node->start() &&
            starts_with_its_quote(node->kind()))
            return SyntaxContext::Code;
        if (context)
            return *context;
    }

    // A caret at the end of a line comment is past its node, but what is typed there joins the comment.
    if (offset == 0 || text.byte_at(offset - 1) == '\n' || text.byte_at(offset - 1) == '\r')
        return SyntaxContext::Code;
    for (std::optional node = root.descendant_for({offset - 1, offset}); node; node = node->parent()) {
        if (node->end() == offset && is_line_comment(*node, text))
            return SyntaxContext::Comment;
    }
    return SyntaxContext::Code;
}

class TreeSitterSyntaxContext final : public base::input::SyntaxContextProvider {
public:
    explicit TreeSitterSyntaxContext(syntax::Language grammar) : parser_(grammar) {}

    SyntaxContext context_at(const Rope& text, size_t offset) override {
        if (text.size() >= too_long_)
            return SyntaxContext::Code;
        if (parsed_text_ != text) {
            parsed_text_ = text;
            tree_ = parser_.parse(text, nullptr, syntax::Budget::within(parse_time_limit));
            if (!tree_)
                too_long_ = std::max(text.size() - text.size() / 8, always_tried_size);
        }
        return tree_ ? context_in(tree_->root(), text, std::min(offset, text.size())) : SyntaxContext::Code;
    }

private:
    syntax::Parser parser_;
    Rope parsed_text_;
    std::optional<syntax::Tree> tree_;
    /// A little under the last length that missed the limit. Without it every bracket typed into a paper
    /// would wait out the limit, for no answer.
    size_t too_long_ = hopeless_size;
};

}  // namespace

std::shared_ptr<base::input::SyntaxContextProvider> syntax_context_provider(std::string_view language) {
    const auto grammar = LanguageRegistry::singleton().grammar(language);
    return grammar ? std::make_shared<TreeSitterSyntaxContext>(*grammar) : nullptr;
}

}  // namespace quorbin::tamsi::highlighter
