#pragma once

#include "latex/projection/projection.h"

#include <cstddef>
#include <cstdint>
#include <optional>

// What the caret stands in, for the rules of the keys the visual editor handles itself.

namespace quorbin::latex::rules::keys {

/// The leaf that owns a source offset, as the key rules read it.
struct CaretContext {
    std::size_t chunk = 0;
    std::uint32_t leaf = 0;
    /// The leaf's role, with its data (a list item's markers, a cell's place).
    projection::LeafRole role;
    /// The leaf shows nothing but white space.
    bool blank = false;

    template <typename R>
    bool is() const {
        return std::holds_alternative<R>(role);
    }
};

/// Nothing when no leaf owns `at`.
std::optional<CaretContext> context(const projection::Projection& projection, std::size_t at);

/// Whether a leaf of the table cell role owns `at`.
bool in_table_cell(const projection::Projection& projection, std::size_t at);

}  // namespace quorbin::latex::rules::keys
