#pragma once

#include "support/range.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quorbin::tamsi::base::input::lsp {
struct CompletionItem;
}

// What the visual editor keeps of the completion list between frames: the row the keys moved to, and the key
// command that the toolbar left empty for the list to fill.
namespace quorbin::application::visual::completion {

using Item = tamsi::base::input::lsp::CompletionItem;

/// The row the keys have moved to, and the list it was moved in.
struct Pick {
    std::uint64_t list = 0;
    std::size_t index = 0;

    /// The picked index in the list `current`: a list that replaced the one it was moved in starts at its
    /// first item.
    std::size_t in(std::uint64_t current) const { return list == current ? index : 0; }
};

/// A `\cite{}` or `\ref{}` that a toolbar tool inserted with the caret between its braces, to be taken back
/// when the caret leaves it unfilled.
struct PendingKey {
    /// Where the text inserted begins and, in the new text, ends.
    std::size_t start = 0;
    std::size_t end = 0;
    /// The source's version right after the insertion.
    std::uint64_t version = 0;
    /// How much longer the text became.
    std::int64_t growth = 0;
    std::size_t caret = 0;

    /// The record of the change from `before` to `after`, which left the caret `selection`; none when the
    /// text did not change or the selection is not a caret.
    static std::optional<PendingKey> of(std::string_view before, std::string_view after, Range selection,
                                        std::uint64_t version);
    /// Where `offset` of the text with the insertion lies once it is taken out again.
    std::size_t without(std::size_t offset) const;
};

}  // namespace quorbin::application::visual::completion
