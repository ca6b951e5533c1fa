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

/// The outermost nodes of `root` that `read` makes a picture of, and that lie within `within`.
std::vector<Equation> collect_in(Node root, std::string_view text,
                                 std::optional<Equation> (*read)(Node, std::string_view), Range within) {
    std::vector<Equation> found;
    syntax::walk(root, [&](Node node) {
        if (node.end() <= within.start || node.start() >= within.end)
            return Visit::Skip;
        auto picture = read(node, text);
        if (!picture)
            return Visit::Descend;
        if (node.start() >= within.start && node.end() <= within.end)
            found.push_back(std::move(*picture));
        return Visit::Skip;
    });
    return found;
}

/// The outermost nodes that `read` makes a picture of.
std::vector<Equation> collect(std::string_view text,
                              std::optional<Equation> (*read)(Node, std::string_view)) {
    const auto tree = latex::parse(text);
    return tree ? collect_in(tree->root(), text, read, {0, text.size()}) : std::vector<Equation>();
}

}  // namespace

std::vector<Equation> find(std::string_view text) {
    return collect(text, math_at);
}

std::optional<std::vector<Equation>> FormulaFinder::find(std::string_view text, std::stop_token stop) {
    const std::scoped_lock lock(mutex_);
    const std::vector<latex::projection::Cut> cuts = parts_of_.cut(text);
    const std::shared_ptr<const std::string>& shared = parts_of_.text();
    const auto read_whole = [&]() -> std::optional<std::vector<Equation>> {
        last_read_ = text.size();
        const auto tree = latex::parse(text, {.stop = stop});
        if (!tree)
            return std::nullopt;
        return collect_in(tree->root(), text, math_at, {0, text.size()});
    };
    if (cuts.empty())
        return read_whole();

    std::vector<Equation> found;
    std::unordered_map<std::uint64_t, Part> kept;
    std::size_t read = 0;
    std::size_t start = 0;
    size_t line = 0;
    for (const latex::projection::Cut& cut : cuts) {
        if (stop.stop_requested()) {
            keep(std::move(kept), cuts.size());
            return std::nullopt;
        }
        // In the shared copy, which the parts kept for the next call point into.
        const std::string_view bytes = std::string_view(*shared).substr(start, cut.end - start);
        const bool framed = !cut.before.empty() || !cut.after.empty();
        const std::uint64_t key = latex::projection::chunk_hash(bytes);
        auto known = kept.find(key);
        if (known == kept.end()) {
            if (auto earlier = parts_.find(key); earlier != parts_.end() && earlier->second.bytes == bytes &&
                                                 earlier->second.framed == framed) {
                known = kept.insert(parts_.extract(earlier)).position;
                // So that the text it was read from can go.
                known->second.text = shared;
                known->second.bytes = bytes;
            } else {
                const std::string read_as = std::string(cut.before).append(bytes).append(cut.after);
                const auto tree = latex::parse(read_as, {.stop = stop});
                if (!tree) {
                    keep(std::move(kept), cuts.size());
                    return std::nullopt;
                }
                // Read alone it is broken, and so what follows it may read differently in the whole text.
                if (tree->root().has_error()) {
                    keep(std::move(kept), cuts.size());
                    return read_whole();
                }
                Part part{shared, bytes, framed,
                          collect_in(tree->root(), read_as, math_at,
                                     Range::sized(cut.before.size(), bytes.size()))};
                const auto lines_before = static_cast<size_t>(std::ranges::count(cut.before, '\n'));
                for (Equation& equation : part.equations)
                    equation.line -= lines_before;
                read += bytes.size();
                known = kept.emplace(key, std::move(part)).first;
            }
        } else if (known->second.bytes != bytes || known->second.framed != framed) {
            // Two parts of one hash: too rare to tell apart.
            keep(std::move(kept), cuts.size());
            return read_whole();
        }
        for (const Equation& equation : known->second.equations)
            found.push_back({equation.source, equation.line + line, equation.diagram});
        line += static_cast<size_t>(std::ranges::count(bytes, '\n'));
        start = cut.end;
    }
    parts_ = std::move(kept);
    last_read_ = read;
    return found;
}

void FormulaFinder::keep(std::unordered_map<std::uint64_t, Part> read, std::size_t parts) {
    // What was read before is kept for when the text is whole again, but no more than two versions of it.
    if (parts_.size() + read.size() > 2 * parts)
        parts_ = std::move(read);
    else
        parts_.merge(read);
}

std::size_t FormulaFinder::last_read() const {
    const std::scoped_lock lock(mutex_);
    return last_read_;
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
