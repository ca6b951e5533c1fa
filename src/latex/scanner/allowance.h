#pragma once

#include "support/range.h"

#include <cstddef>
#include <string_view>

namespace quorbin::latex {

/// Keeps a pass that looks ahead linear. A search that fails is not consumed, so a text of nothing but
/// `\url{` would be read once for each of them. Searches therefore share an allowance, far above what a real
/// document needs, and see only a short way once it is spent.
class Allowance {
public:
    explicit Allowance(std::string_view text) : text_(text), left_(of(text.size())) {}

    /// What the searches of a text of `size` bytes may read before they see only a short way.
    static constexpr size_t of(size_t size) { return passes * size + base; }

    /// The start of the text, as far as a search from `position` may read.
    std::string_view reach(size_t position) const {
        return left_ > 0 ? text_ : slice_to(text_, position + short_reach);
    }

    /// Records that a search has read `range`.
    void spend(Range range) { left_ = saturating_sub(left_, range.size()); }

    /// What the searches have read so far, up to all of the allowance.
    size_t spent() const { return of(text_.size()) - left_; }

private:
    static constexpr size_t passes = 16;
    static constexpr size_t base = 1 << 20;
    static constexpr size_t short_reach = 256;

    std::string_view text_;
    size_t left_;
};

}  // namespace quorbin::latex
