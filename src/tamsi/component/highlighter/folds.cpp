#include "tamsi/component/highlighter/folds.h"

#include "support/rope.h"
#include "support/strings.h"
#include "syntax/cursor.h"

namespace quorbin::tamsi::highlighter {
namespace {

bool is_bracket_pair(std::string_view first_line, std::string_view last_line) {
    return std::ranges::any_of(std::array{"()", "{}", "[]"}, [&](const char* pair) {
        return trim_end(first_line).ends_with(pair[0]) && trim_start(last_line).starts_with(pair[1]);
    });
}

bool has_code(std::string_view rest) {
    rest = trim_start(trim_start(rest, " \t,;"));
    return !rest.empty() && !rest.starts_with("--") && !rest.starts_with("//") && !rest.starts_with('#');
}

}  // namespace

std::optional<FoldRange> fold_range_for(const syntax::Span& block, const Rope& text) {
    const size_t first = block.start_point.row;
    const size_t last = block.end_point.row;
    if (block.end_point.column > 0) {
        const Range line = text.line_range(last);
        if (last >= text.lines_len() || !line.touches(block.range.end) || !text.is_boundary(block.range.end))
            return std::nullopt;
        const std::string last_line = text.slice(line);
        if (!is_bracket_pair(text.slice_line(first), last_line) &&
            !has_code(slice_from(last_line, block.range.end - line.start)))
            return FoldRange{first, last + 1};
    }
    return last >= first + 2 ? std::optional(FoldRange{first, last}) : std::nullopt;
}

std::vector<FoldRange> extract_fold_ranges_in_rows(syntax::Node root, const Rope& text, size_t first_row,
                                                   size_t last_row, const syntax::Query* fold_query) {
    std::vector<FoldRange> folds;
    const auto collect = [&](syntax::Node node) {
        const syntax::Span span = node.span();
        if (span.end_point.row <= span.start_point.row || span.end_point.row + 1 < first_row ||
            span.start_point.row > last_row)
            return syntax::Visit::Skip;
        if (const auto fold = fold_range_for(span, text))
            folds.push_back(*fold);
        return syntax::Visit::Descend;
    };

    if (fold_query) {
        // One byte earlier, for a node that ends where that line starts.
        const size_t start =
            saturating_sub(text.line_start_offset(saturating_sub(first_row, size_t{1})), size_t{1});
        syntax::QueryCursor cursor;
        cursor.start(*fold_query, root, text, {.range = Range{start, text.line_end_offset(last_row) + 1}});
        while (const auto match = cursor.next_match()) {
            for (const syntax::Capture& capture : match->captures)
                collect(capture.node);
        }
    } else {
        syntax::walk(root, [&](syntax::Node node) {
            if (node == root)
                return syntax::Visit::Descend;
            return node.is_named() ? collect(node) : syntax::Visit::Skip;
        });
    }

    std::ranges::stable_sort(folds, {}, &FoldRange::start_line);
    folds.erase(std::ranges::unique(folds, {}, &FoldRange::start_line).begin(), folds.end());
    return folds;
}

}  // namespace quorbin::tamsi::highlighter
