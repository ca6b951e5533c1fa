#pragma once

#include "support/range.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

namespace quorbin::latex {

/// The span of the first `\begin{document}`. The text after it is not read.
std::optional<Range> begin_document(std::string_view text);

struct DocumentBegin {
    Range span;
    /// How far the groups begun before it that found no close, as a definition's body, sought theirs: up
    /// to a blank line, or to the text's end (`Lookahead::open_reach`). A brace typed before there, or one
    /// taken away, could close one over the line that begins the document.
    std::size_t open_reach = 0;
};

/// The first `\begin{document}`, with how far what is open before it reads.
std::optional<DocumentBegin> document_begin(std::string_view text);

struct DocumentSpan {
    /// The `\begin{document}`.
    Range begin;
    /// Where `\end{document}` starts; the text's length if it is missing.
    std::size_t end = 0;

    Range body() const { return {begin.end, end}; }
};

std::optional<DocumentSpan> document(std::string_view text);

/// An entry of a stack of open environments, with whatever its user keeps about it.
template <typename T>
struct OpenEnvironment {
    std::string_view name;
    T value;
};

template <typename T>
struct ClosedEnvironment {
    T value;
    /// The environments that were opened inside it and never ended, outermost first.
    std::vector<OpenEnvironment<T>> left_open;
};

/// Pops `stack` through the innermost environment called `name`. Without one, the stack stays as it is.
template <typename T>
std::optional<ClosedEnvironment<T>> close_environment(std::vector<OpenEnvironment<T>>& stack,
                                                      std::string_view name) {
    const auto found =
        std::find_if(stack.rbegin(), stack.rend(), [&](const auto& open) { return open.name == name; });
    if (found == stack.rend())
        return std::nullopt;
    ClosedEnvironment<T> closed{found->value, {found.base(), stack.end()}};
    stack.erase(std::prev(found.base()), stack.end());
    return closed;
}

}  // namespace quorbin::latex
