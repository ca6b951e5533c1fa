#include "tamsi/base/input/display/wrap_rows.h"

#include "support/verify.h"

namespace quorbin::tamsi::base::input {

WrapRows::WrapRows(size_t len, const std::vector<uint32_t>& breaks) : len_(len) {
    Builder builder;
    for (const uint32_t start : breaks)
        builder.push_back(start);
    *this = std::move(builder).finish(len);
}

RowBounds WrapRows::bounds(Range rows) const {
    rows = rows.clamped_to({0, count()});
    RowBounds bounds;
    bounds.first_ = rows.start;
    bounds.bounds_.reserve(rows.size() + 1);
    if (rows.start == 0)
        bounds.bounds_.push_back(0);
    // The start of a row after the first is the break before it.
    breaks_.for_each({saturating_sub(rows.start, 1), rows.end},
                     [&](uint32_t start) { bounds.bounds_.push_back(start); });
    // Past the last row, only its end.
    bounds.bounds_.resize(rows.size() + 1, uint32_t(len_));
    return bounds;
}

WrapRows WrapRows::Builder::finish(size_t len) && {
    VERIFY(breaks_.empty() || breaks_.back() < len);
    return {len, std::move(breaks_).finish(len)};
}

}  // namespace quorbin::tamsi::base::input
