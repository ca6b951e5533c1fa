#include "latex/projection/project/tabular.h"

#include "latex/projection/project/builder.h"
#include "latex/projection/table/body.h"

#include <fmt/format.h>

// A tabular as a grid: one leaf per cell, the cells' content built by the ordinary walk and the source
// between them hidden.

namespace quorbin::latex::projection::project {

namespace {

bool inside(LocalRange range, Local start, Local end) {
    return range.start <= start && end <= range.end;
}

}  // namespace

Structured Builder::tabular(syntax::Node node, const Construct& construct) {
    const auto first = node.child(0);
    const auto last = node.last_child();
    if (node.kind() != "generic_environment" || !first || !last || first->kind() != "begin" ||
        last->kind() != "end" || last->start() == last->end()) {
        return Refusal{};
    }
    auto read = table::read(node.text(text));
    if (!read) {
        return Refusal{read.error()};
    }
    auto grid = std::move(*read).shifted(start_of(node));
    const auto index = environment(construct, *first, *last);
    std::vector<table::Align> columns;
    columns.reserve(grid.columns.size());
    for (const auto& column : grid.columns) {
        columns.push_back(column.align);
    }
    if (show_source) {
        return Block{block::Table{std::move(columns), {}}};
    }
    std::vector<syntax::Node> nodes;
    flat(node, 0, nodes);
    // Without the environment's begin and end.
    if (nodes.size() >= 2) {
        nodes.pop_back();
        nodes.erase(nodes.begin());
    }
    // Word by word: the grammar may give a whole table body one text node, which each cell would walk again.
    nodes = words(nodes);
    const auto table_index = static_cast<std::uint32_t>(tables.size());
    const auto caret_at = caret.collapsed();
    std::optional<Local> typing_end;
    std::vector<std::vector<std::uint32_t>> rows;
    std::size_t next_node = 0;
    bool first_cell = true;
    for (std::size_t r = 0; r < grid.rows.size(); ++r) {
        auto& row = rows.emplace_back();
        for (std::size_t c = 0; c < grid.rows[r].cells.size(); ++c) {
            const auto& cell = grid.rows[r].cells[c];
            const leaf_role::Cell role{table_index, static_cast<std::uint32_t>(r),
                                       static_cast<std::uint32_t>(c)};
            if (first_cell) {
                row.push_back(open(cell.content.start, role));
                first_cell = false;
            } else {
                add_range({cursor, cell.content.start}, index, Role::Grid);
                row.push_back(open(cell.content.start, role));
                ranges.pop_back();
                range_cursor = std::min(range_cursor, ranges.size());
            }
            Local display_end = cell.content.end;
            if (caret_at && *caret_at > cell.content.end && *caret_at <= cell.after) {
                display_end = *caret_at;
                typing_end = caret_at;
            }
            const auto content = local_slice(text, {cell.content.start, cell.content.end});
            if (grid.in_math_column(text, r, c) && !content.empty() && !content.contains('$') &&
                !content.contains("\\(")) {
                if (!math_cell(cell, display_end)) {
                    return Refusal{};
                }
                continue;
            }
            while (next_node < nodes.size() && end_of(nodes[next_node]) <= cursor) {
                ++next_node;
            }
            scoped([&] {
                for (auto i = next_node; i < nodes.size() && start_of(nodes[i]) < display_end; ++i) {
                    sibling(nodes[i], display_end, Style{});
                }
                plain(display_end, Style{});
            });
            if (cursor != display_end) {
                return Refusal{};
            }
        }
    }
    add_range({cursor, start_of(*last)}, index, Role::Grid);
    tables.push_back(TableView{std::move(grid), typing_end});
    return Block{block::Table{std::move(columns), std::move(rows)}};
}

bool Builder::math_cell(const table::Cell& cell, Local display_end) {
    const auto* formula = construct::node("inline_formula");
    if (!formula) {
        return false;
    }
    const Group whole{cell.content.start, cell.content.end, cell.content.start, cell.content.end};
    if (inline_atom(*formula, cell.content.end, whole, Style{}).inside) {
        source(cell.content.end, Style{std::nullopt, std::nullopt, Style::Source});
    }
    plain(display_end, Style{});
    return true;
}

std::optional<std::string> formula_source(const Occurrence& occurrence, std::string_view source) {
    if (!occurrence.construct || occurrence.construct->role != ConstructRole::InlineMath ||
        !occurrence.group || occurrence.group->start != occurrence.start ||
        occurrence.group->end != occurrence.end) {
        return std::nullopt;
    }
    return fmt::format("${}\n$", source);
}

bool tolerated_in_table(syntax::Node node, std::string_view text) {
    auto environment = node.parent();
    while (environment && environment->kind() != "generic_environment") {
        environment = environment->parent();
    }
    if (!environment) {
        return false;
    }
    const auto base = start_of(*environment);
    const auto start = start_of(node) - std::min(start_of(node), base);
    const auto end = end_of(node) - std::min(end_of(node), base);
    const auto source = environment->text(text);
    if (const auto grid = table::read(source)) {
        if (inside(grid->spec, start, end)) {
            return true;
        }
        for (const auto& row : grid->rows) {
            for (const auto& cell : row.cells) {
                if (inside(cell.content, start, end)) {
                    return true;
                }
            }
        }
        return false;
    }
    const auto opening = table::column_spec(source);
    return opening && inside(opening->spec, start, end);
}

}  // namespace quorbin::latex::projection::project
