#pragma once

namespace quorbin {

/// The identity of a type, as cheap to compare and hash as a pointer.
using TypeId = const void*;

namespace detail {
template <typename T>
inline char type_marker;
}

template <typename T>
constexpr TypeId type_id() {
    return &detail::type_marker<T>;
}

}  // namespace quorbin
