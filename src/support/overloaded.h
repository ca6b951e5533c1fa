#pragma once

#include <utility>
#include <variant>

namespace quorbin {

/// Several lambdas as one overload set.
template <typename... Functions>
struct Overloaded : Functions... {
    using Functions::operator()...;
};

/// Calls the one of `cases` that takes what `variant` holds.
template <typename Variant, typename... Cases>
decltype(auto) match(Variant&& variant, Cases&&... cases) {
    return std::visit(Overloaded{std::forward<Cases>(cases)...}, std::forward<Variant>(variant));
}

}  // namespace quorbin
