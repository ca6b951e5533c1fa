#pragma once

#include "tamsi/base/index_path.h"
#include "tamsi/base/scroll/virtual_list.h"

namespace quorbin::tamsi::lists {

using base::IndexPath;

/// The items of all sections of a list as one run of rows.
class RowsCache {
public:
    /// Does nothing if all is as it was.
    void prepare_if_needed(std::vector<std::size_t> section_lengths, Size item_size);

    std::size_t total_items() const { return entry_sizes_->size(); }
    const base::ItemSizes& entry_sizes() const { return entry_sizes_; }

    /// The column does not count.
    std::optional<std::size_t> position_of(IndexPath index) const;
    std::optional<IndexPath> index_at(std::size_t position) const;

    /// These go round at the ends, where they also start if `from` is no item. There must be an item.
    IndexPath next(std::optional<IndexPath> from) const;
    IndexPath prev(std::optional<IndexPath> from) const;

private:
    std::vector<std::size_t> sections_;
    Size item_size_;
    base::ItemSizes entry_sizes_ = std::make_shared<const std::vector<Size>>();
};

}  // namespace quorbin::tamsi::lists
