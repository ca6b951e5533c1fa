#include "../editing/marked_text.h"
#include "latex/rules/table.h"

namespace quorbin::latex::rules::table {
namespace {

using editing::expect_edits;

Result<editing::Edit> two_by_two(std::string_view text, Range selection) {
    return wrap(text, selection, 2, 2, editing::FloatEnv{});
}

TEST(TableWrap, PutsTheSelectionInTheFirstCell) {
#define FLOAT(cell)                                                                                         \
    "\\begin{table}[h]\n  \\centering\n  \\begin{tabular}{cc}\n    \\hline\n    " cell " &  \\\\\n     &  " \
    "\\\\\n    \\hline\n  \\end{tabular}\n  \\caption{Caption}\n  \\label{tab:}\n\\end{table}"
    expect_edits(two_by_two, {
                                 {"a\n«x»\nb", "a\n" FLOAT("«x»") "\nb"},
                                 {"a\n|\nb", "a\n\n" FLOAT("|") "\n\nb"},
                                 {"«one\ntwo»", FLOAT("«one\ntwo»")},
                             });
#undef FLOAT
}

TEST(TableWrap, RefusesWhatNoCellCanHold) {
    expect_edits(two_by_two,
                 {
                     {"«one\n\ntwo»", "The selection does not fit in one cell of a table."},
                     {"«one\n  \t\nthree\nfour»", "The selection does not fit in one cell of a table."},
                     {"«a & b»", "The selection does not fit in one cell of a table."},
                     {"«a \\\\ b»", "The selection does not fit in one cell of a table."},
                 });
}

}  // namespace
}  // namespace quorbin::latex::rules::table
