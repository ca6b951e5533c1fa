#include "core/history/diff.h"

#include "support/diff.h"
#include "support/strings.h"

#include <algorithm>

namespace quorbin::core::history {
namespace {

/// A small part of a second. Two long texts that share many lines in another order, a long list of short
/// items rewritten say, could otherwise take minutes to compare; past it their changed stretches are shown
/// as wholes.
constexpr size_t cost_limit = 20'000'000;

std::string without_line_end(std::string_view line) {
    return std::string(without_suffix(without_suffix(line, "\n"), "\r"));
}

}  // namespace

std::vector<Row> diff(std::string_view old_text, std::string_view new_text, size_t context,
                      std::stop_token stop) {
    const auto old_lines = line_tokens(old_text);
    const auto new_lines = line_tokens(new_text);
    const auto ops = quorbin::diff(old_lines, new_lines, {.cost = cost_limit});

    std::vector<Row> rows;
    auto show_unchanged = [&](const DiffOp& op, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const size_t old_index = op.old_range.start + i;
            rows.emplace_back(DiffLine{old_index + 1, op.new_range.start + i + 1,
                                       without_line_end(old_lines[old_index]), LineKind::Same});
        }
    };
    for (const DiffOp& op : ops) {
        if (op.kind != DiffOp::Kind::Equal) {
            // A file of millions of lines, new or gone, is one change.
            for (size_t i = op.old_range.start; i < op.old_range.end && !stop.stop_requested(); ++i)
                rows.emplace_back(DiffLine{i + 1, {}, without_line_end(old_lines[i]), LineKind::Removed});
            for (size_t i = op.new_range.start; i < op.new_range.end && !stop.stop_requested(); ++i)
                rows.emplace_back(DiffLine{{}, i + 1, without_line_end(new_lines[i]), LineKind::Added});
            continue;
        }
        // Equal stretches alternate with changed ones, so only the two ends of the text border on no change.
        const size_t count = op.old_range.end - op.old_range.start;
        const size_t head = &op == &ops.front() ? 0 : std::min(context, count);
        const size_t tail = &op == &ops.back() ? 0 : std::min(context, count - head);
        show_unchanged(op, 0, head);
        if (head + tail < count)
            rows.emplace_back(Skipped{count - head - tail});
        show_unchanged(op, count - tail, count);
    }
    return rows;
}

}  // namespace quorbin::core::history
