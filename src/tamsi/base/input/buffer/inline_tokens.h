#pragma once

#include "support/range.h"
#include "tamsi/base/input/buffer/edit_shift.h"

#include <span>
#include <string>
#include <vector>

namespace quorbin::tamsi::base::input {

/// A piece of text drawn as one chip. The caret never enters it and a selection never splits it.
struct InlineToken {
    std::string kind;
    std::string id;
    std::string label;

    auto operator<=>(const InlineToken&) const = default;
};

struct InlineTokenSpan {
    InlineToken token;
    Range range;

    bool operator==(const InlineTokenSpan&) const = default;
};

/// The tokens that one edit removed and added, with ranges relative to the start of the edit.
struct TokenDelta {
    std::vector<InlineTokenSpan> removed;
    std::vector<InlineTokenSpan> added;

    bool empty() const { return removed.empty() && added.empty(); }
};

/// A text together with its tokens, which are in text order and do not overlap.
struct InputContent {
    std::string text;
    std::vector<InlineTokenSpan> tokens;
};

/// The tokens of one input, in text order.
class InlineTokenStore {
public:
    InlineTokenStore() = default;
    explicit InlineTokenStore(std::vector<InlineTokenSpan> spans) : spans_(std::move(spans)) {}

    std::span<const InlineTokenSpan> spans() const { return spans_; }
    bool empty() const { return spans_.empty(); }

    /// The spans that end after `offset`.
    std::span<const InlineTokenSpan> spans_after(size_t offset) const;
    /// The span that has `offset` strictly inside it, if any.
    const InlineTokenSpan* splitting(size_t offset) const;

    /// `range` widened to whole tokens. An empty or reversed one becomes a caret that is outside them.
    Range normalize(Range range) const;

    /// Follows an edit, and places `added` relative to its start. A token that the edit only partly covers
    /// goes without being reported.
    TokenDelta replace(EditShift edit, std::span<const InlineTokenSpan> added = {});

private:
    std::vector<InlineTokenSpan> spans_;
};

}  // namespace quorbin::tamsi::base::input
