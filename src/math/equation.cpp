#include "math/equation.h"

#include "latex/labels/displays.h"
#include "latex/syntax/parse.h"
#include "math/source_text.h"
#include "support/strings.h"
#include "syntax/cursor.h"
#include "syntax/span.h"

#include <fmt/format.h>

#include <array>

namespace quorbin::math {
namespace {

using syntax::Node;
using syntax::Visit;

constexpr std::array<std::string_view, 6> numbered_environments{"equation", "align",   "gather",
                                                                "multline", "flalign", "alignat"};

std::string_view environment_name(Node node, std::string_view text) {
    const auto begin = node.child(0);
    const auto name = begin && begin->kind() == "begin" ? begin->field("name") : std::nullopt;
    return name ? latex::braced(name->text(text)) : std::string_view();
}

std::optional<std::string_view> between(std::string_view text, std::string_view open,
                                        std::string_view close) {
    return consume_prefix(text, open) ? strip_suffix(text, close) : std::nullopt;
}

/// `formula` without its dollars, or without its pair of brackets.
std::string_view undelimited(std::string_view formula, std::string_view dollars, std::string_view open,
                             std::string_view close) {
    return between(formula, dollars, dollars).value_or(between(formula, open, close).value_or(formula));
}

std::string in_minipage(std::string_view source) {
    return fmt::format(R"(\begin{{minipage}}{{\linewidth}}{}\end{{minipage}})", source);
}

/// The environment with markers in place of its numbers, which would be wrong outside its document.
std::string unnumbered(std::string_view source, std::string_view name) {
    std::string marked;
    size_t copied = 0;
    if (std::ranges::count(numbered_environments, name) > 0) {
        for (const size_t end : latex::labels::numbered_line_ends(source).value_or(std::vector<size_t>())) {
            marked += slice(source, {std::exchange(copied, end), end});
            marked += number_marker;
        }
    }
    marked += slice_from(source, copied);
    for (const std::string_view environment : numbered_environments) {
        for (const std::string_view command : {"begin", "end"}) {
            const std::string head = fmt::format("\\{}{{{}", command, environment);
            marked = replace_all(marked, fmt::format("{}}}", head), fmt::format("{}*}}", head));
        }
    }
    return marked;
}

/// A float cannot be typeset in a box unless it is fixed in place.
std::string fixed_algorithm(std::string_view source, std::string_view name) {
    const std::string_view body = without_suffix(slice_from(source, header_end(source, name).value_or(0)),
                                                 fmt::format("\\end{{{}}}", name));
    return fmt::format(R"(\begin{{algorithm}}[H]{}\end{{algorithm}})", body);
}

size_t last_line(Node node) {
    return node.span().end_point.row;
}

std::optional<Equation> math_at(Node node, std::string_view text) {
    if (node.kind() == "math_environment")
        return Equation{in_minipage(unnumbered(node.text(text), environment_name(node, text))),
                        last_line(node)};
    if (node.kind() == "displayed_equation")
        return Equation{fmt::format("$\\displaystyle {}$", undelimited(node.text(text), "$$", "\\[", "\\]")),
                        last_line(node)};
    return std::nullopt;
}

std::optional<Equation> picture_at(Node node, std::string_view text) {
    if (node.kind() != "generic_environment")
        return math_at(node, text);
    const std::string_view name = environment_name(node, text);
    const std::string_view source = node.text(text);
    if (name == "tikzpicture")
        return Equation{std::string(source), last_line(node), Diagram::Tikz};
    if (name == "algorithmic")
        return Equation{in_minipage(source), last_line(node), Diagram::Algorithm};
    if (name == "algorithm" || name == "algorithm*")
        return Equation{in_minipage(fixed_algorithm(source, name)), last_line(node), Diagram::Algorithm};
    return std::nullopt;
}

/// The outermost nodes that `read` makes a picture of.
std::vector<Equation> collect(std::string_view text,
                              std::optional<Equation> (*read)(Node, std::string_view)) {
    std::vector<Equation> found;
    if (const auto tree = latex::parse(text)) {
        syntax::walk(tree->root(), [&](Node node) {
            auto picture = read(node, text);
            if (!picture)
                return Visit::Descend;
            found.push_back(std::move(*picture));
            return Visit::Skip;
        });
    }
    return found;
}

}  // namespace

std::vector<Equation> find(std::string_view text) {
    return collect(text, math_at);
}

std::optional<Equation> display(std::string_view snippet) {
    auto pictures = collect(snippet, picture_at);
    return pictures.empty() ? std::nullopt : std::optional(std::move(pictures.front()));
}

std::optional<InlineBody> inline_body(std::string_view snippet) {
    // The grammar takes an empty formula for the start of a display.
    if (snippet == "$$")
        return InlineBody{0, slice(snippet, Range::at(1))};
    const auto tree = latex::parse(snippet);
    if (!tree)
        return std::nullopt;
    for (std::optional node = tree->root().descendant_for(Range::at(1)); node; node = node->parent()) {
        if (node->kind() == "inline_formula")
            return InlineBody{last_line(*node), undelimited(node->text(snippet), "$", "\\(", "\\)")};
    }
    return std::nullopt;
}

bool inline_is_blank(std::string_view snippet) {
    const auto formula = inline_body(snippet);
    return formula && is_blank(formula->body);
}

}  // namespace quorbin::math
