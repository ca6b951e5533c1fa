#include "tamsi/base/text/view/leaf_remap.h"

#include "support/strings.h"

#include <algorithm>

namespace quorbin::tamsi::base::text {

namespace {

void add_row_ends(const Table& table, ByLeaf<size_t>& ends) {
    size_t number = 0;
    for (const auto& row : table.rows) {
        for (size_t i = 0; table.span && i < row.size(); ++i)
            ends[{table.span->start, ++number}] = row.back().content.span.value_or(*table.span).end;
    }
}

}  // namespace

LeafRemap::LeafRemap(const ParsedDocument& before, const ParsedDocument& after)
    : old_size_(before.source.size()),
      new_size_(after.source.size()),
      prefix_(common_prefix_size(before.source, after.source)) {
    if (const size_t shorter = std::min(old_size_, new_size_); prefix_ < shorter) {
        suffix_ = common_suffix_size(before.source, after.source);
        prefix_ = std::min(prefix_, shorter - suffix_);
    }
    const auto changed = std::ranges::mismatch(before.blocks, after.blocks).in1;
    if (changed != before.blocks.begin())
        stable_before_ = changed[-1]->span().value_or(Span()).end;
    old_leaves_ = text_leaves(before, stable_before_);
    new_leaves_ = text_leaves(after, stable_before_);
    for (const auto& top : std::span(changed, before.blocks.end())) {
        top->walk([&](const BlockNode& block) {
            if (const auto* table = block.as<Table>())
                add_row_ends(*table, row_ends_);
        });
    }
}

std::optional<LeafRange> LeafRemap::map(LeafRange old) const {
    const auto old_leaf = old_leaves_.find(old.key);
    if (old_leaf == old_leaves_.end())
        return old.key.start < stable_before_ ? std::optional(old) : std::nullopt;
    TextLeafKey key = old.key;
    if (key.start >= prefix_) {
        if (key.start < old_size_ - suffix_)
            return std::nullopt;
        key.start += new_size_ - old_size_;
    } else if (const auto row = row_ends_.find(key); row != row_ends_.end() && row->second > prefix_) {
        return std::nullopt;  // Cells are known by their numbers, which a change in the row may have shifted.
    }
    const auto new_leaf = new_leaves_.find(key);
    if (new_leaf == new_leaves_.end())
        return std::nullopt;
    const Range kept = old.range.clamped_to({0, common_prefix_size(old_leaf->second, new_leaf->second)});
    return kept.empty() ? std::nullopt : std::optional(LeafRange{key, kept});
}

}  // namespace quorbin::tamsi::base::text
