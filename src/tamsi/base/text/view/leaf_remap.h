#pragma once

#include "tamsi/base/text/view/rendered_index.h"

namespace quorbin::tamsi::base::text {

/// Follows the leaves of a document into its next version.
class LeafRemap {
public:
    LeafRemap(const ParsedDocument& before, const ParsedDocument& after);

    /// What is left of `old`: its leaf's new key, and its part before the first byte of that leaf that
    /// changed.
    std::optional<LeafRange> map(LeafRange old) const;

private:
    /// The blocks before this source offset are shared by both versions.
    size_t stable_before_ = 0;
    size_t old_size_;
    size_t new_size_;
    size_t prefix_;
    size_t suffix_ = 0;
    ByLeaf<std::string> old_leaves_;
    ByLeaf<std::string> new_leaves_;
    /// For each table cell, where the source of its row ends.
    ByLeaf<size_t> row_ends_;
};

}  // namespace quorbin::tamsi::base::text
