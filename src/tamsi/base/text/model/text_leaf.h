#pragma once

#include "tamsi/base/text/model/document.h"

#include <map>

namespace quorbin::tamsi::base::text {

/// Names a paragraph, heading, code block or table cell by its source, so appending text changes no key.
struct TextLeafKey {
    /// That of the block's span.
    size_t start = 0;
    /// A cell's number in its table, from 1; else 0.
    size_t ordinal = 0;

    /// None without a span.
    static std::optional<TextLeafKey> of(const std::optional<Span>& block, size_t ordinal = 0) {
        return block ? std::optional(TextLeafKey{block->start, ordinal}) : std::nullopt;
    }

    auto operator<=>(const TextLeafKey&) const = default;
};

template <typename T>
using ByLeaf = std::map<TextLeafKey, T>;

/// The texts of the leaves in those last blocks of `document` that reach beyond the source offset `from`.
ByLeaf<std::string> text_leaves(const ParsedDocument& document, size_t from = 0);

}  // namespace quorbin::tamsi::base::text
