#include "tamsi/component/list/rows_cache.h"

#include <numeric>

namespace quorbin::tamsi::lists {

void RowsCache::prepare_if_needed(std::vector<std::size_t> section_lengths, Size item_size) {
    if (section_lengths == sections_ && item_size == item_size_)
        return;
    sections_ = std::move(section_lengths);
    item_size_ = item_size;
    entry_sizes_ =
        std::make_shared<const std::vector<Size>>(std::reduce(sections_.begin(), sections_.end()), item_size);
}

std::optional<std::size_t> RowsCache::position_of(IndexPath index) const {
    if (index.section >= sections_.size() || index.row >= sections_[index.section])
        return std::nullopt;
    const auto earlier = std::span(sections_).first(index.section);
    return std::reduce(earlier.begin(), earlier.end(), index.row);
}

std::optional<IndexPath> RowsCache::index_at(std::size_t position) const {
    for (std::size_t section = 0; section < sections_.size(); ++section) {
        if (position < sections_[section])
            return IndexPath{section, position};
        position -= sections_[section];
    }
    return std::nullopt;
}

IndexPath RowsCache::next(std::optional<IndexPath> from) const {
    const auto position = from ? position_of(*from) : std::nullopt;
    return *index_at(position ? (*position + 1) % total_items() : 0);
}

IndexPath RowsCache::prev(std::optional<IndexPath> from) const {
    const auto position = from ? position_of(*from) : std::nullopt;
    return *index_at((position.value_or(0) + total_items() - 1) % total_items());
}

}  // namespace quorbin::tamsi::lists
