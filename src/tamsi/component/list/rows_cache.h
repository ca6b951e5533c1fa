#pragma once

#include "tamsi/base/index_path.h"
#include "tamsi/base/scroll/virtual_list.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quorbin::tamsi::lists {

using base::IndexPath;

/// One row of a list: an item, or the header or footer of a section.
struct RowEntry {
    enum Kind : std::uint8_t { Entry, SectionHeader, SectionFooter };

    Kind kind = Entry;
    /// Of an item; only its section for a header or a footer.
    IndexPath index;

    bool operator==(const RowEntry&) const = default;
};

/// What a list measured to size its rows.
struct MeasuredSizes {
    Size item;
    Size section_header;
    Size section_footer;

    bool operator==(const MeasuredSizes&) const = default;
};

/// The items of all sections of a list as one run of rows. A section with items has a header row before them
/// and a footer row after them; one without items has no rows at all.
class RowsCache {
public:
    /// Does nothing if all is as it was, so that the rows of the last frame stay the very same vectors.
    void prepare_if_needed(std::vector<std::size_t> section_lengths, MeasuredSizes sizes);

    const std::shared_ptr<const std::vector<RowEntry>>& entries() const { return entries_; }
    /// One for each of `entries`.
    const base::ItemSizes& entry_sizes() const { return entry_sizes_; }
    std::size_t total_items() const { return total_items_; }
    const MeasuredSizes& measured_sizes() const { return measured_sizes_; }

    /// The row of the item, column included.
    std::optional<std::size_t> position_of(IndexPath index) const;
    /// Counted from 1 over all sections, as screen readers tell it. The column does not count.
    std::optional<std::size_t> item_position_of(IndexPath index) const;
    std::optional<std::size_t> first_entry_position() const;
    /// The item in the row, if it is one.
    std::optional<IndexPath> index_at(std::size_t position) const;

    /// These go round at the ends, where they also start if `from` is no item. With no item at all they give
    /// the first place there could be one.
    IndexPath next(std::optional<IndexPath> from) const;
    IndexPath prev(std::optional<IndexPath> from) const;

private:
    std::vector<std::size_t> sections_;
    MeasuredSizes measured_sizes_;
    std::shared_ptr<const std::vector<RowEntry>> entries_ = std::make_shared<const std::vector<RowEntry>>();
    base::ItemSizes entry_sizes_ = std::make_shared<const std::vector<Size>>();
    std::size_t total_items_ = 0;
};

}  // namespace quorbin::tamsi::lists
