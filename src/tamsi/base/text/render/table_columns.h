#pragma once

#include "tamsi/base/text/render/node_context.h"

namespace quorbin::tamsi::base::text {

inline constexpr Length table_cell_padding = 0.75_rem;

/// The widths of a column's cells, in whole device pixels and without the rule after them.
struct TableColumn {
    /// What lets every cell keep its text on one line.
    float width = 0;
    float min_width = 0;
    /// That of the rule; 0 after the last column.
    float border = 0;
};

/// In the present text style. What cells without objects need is kept in the table.
std::vector<TableColumn> measure_table_columns(const Table& table, const NodeContext& nodes,
                                               Context& context);

}  // namespace quorbin::tamsi::base::text
