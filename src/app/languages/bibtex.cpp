/*
 * Colours and folds BibTeX by scanning its lines, with no syntax tree. The highlighter is given
 * two functions: `captures` for the colours of a range, and `folds` for the entries around a span
 * of rows, each measured by `entry_end`. Both functions work from the text alone and keep nothing
 * between calls.
 */
#include "app/languages/bibtex.h"

#include "latex/bibtex/highlight.h"
#include "latex/bibtex/reader.h"
#include "support/rope.h"
#include "tamsi/component/highlighter/folds.h"

namespace quorbin::application {
namespace {

using latex::bibtex::starts_entry;
using tamsi::highlighter::FoldRange;
using tamsi::highlighter::NamedRange;

/// Bounds the search for an entry's first and last line, which runs at every keystroke.
constexpr size_t max_entry_lines = 1000;

std::vector<NamedRange> captures(const Rope& text, Range range) {
    std::vector<NamedRange> named;
    for (const auto& highlight : latex::bibtex::highlights(text, range))
        named.push_back({highlight.range, highlight.capture});
    return named;
}

/// Just past the bracket that closes the entry that starts in `first_row`.
std::optional<TextPoint> entry_end(const Rope& text, size_t first_row) {
    // The first bracket decides what closes the entry and isn't counted in `depth`. In `@book{a,
    // title={B}}` the inner pair takes the depth to 1 and back to 0, so the last brace closes. In
    // an entry opened with a parenthesis, a `)` within braces is passed over.
    char closer = 0;
    size_t depth = 0;
    for (size_t row = first_row; row < std::min(text.lines_len(), first_row + max_entry_lines); ++row) {
        const std::string line = text.slice_line(row);
        // A new entry before the closer means that this one is still open; it gets no end, so it
        // can't swallow its neighbour.
        if (row > first_row && starts_entry(line))
            break;
        for (size_t column = 0; column < line.size(); ++column) {
            const char c = line[column];
            if (!closer)
                closer = c == '{' ? '}' : c == '(' ? ')' : 0;
            else if (c == closer && depth == 0)
                return TextPoint{row, column + 1};
            else if (c == '{')
                ++depth;
            else if (c == '}' && depth > 0)
                --depth;
        }
    }
    return std::nullopt;
}

std::vector<FoldRange> folds(const Rope& text, size_t first_row, size_t last_row) {
    // Steps back from the row above to an entry's start, as an entry begun earlier may reach into
    // the rows asked for.
    size_t row = saturating_sub(first_row, size_t{1});
    while (row > 0 && first_row - row < max_entry_lines && !starts_entry(text.slice_line(row)))
        --row;

    std::vector<FoldRange> found;
    for (; row <= last_row; ++row) {
        const auto end = starts_entry(text.slice_line(row)) ? entry_end(text, row) : std::nullopt;
        // An entry that is unclosed or ends on its own first line has nothing to fold.
        if (!end || end->row == row)
            continue;
        const syntax::Span entry{{text.line_start_offset(row), text.point_to_offset(*end)}, {row, 0}, *end};
        if (const auto fold = tamsi::highlighter::fold_range_for(entry, text))
            found.push_back(*fold);
        // The loop then goes on below the entry: after one in rows 3 to 7, row 8 is next.
        row = end->row;
    }
    return found;
}

}  // namespace

tamsi::highlighter::LanguageConfig bibtex_language() {
    return {.name = "bibtex", .scanner = tamsi::highlighter::LanguageScanner{captures, folds}};
}

}  // namespace quorbin::application
