/*
 * Writes the lines that open and close a figure or table, and sorts a source line by where a float
 * may stand next to it. The sorting goes by the trimmed line's leading control word, and for
 * `\end` by its argument too.
 */
#include "latex/editing/float.h"

#include "latex/scanner/commands.h"
#include "latex/scanner/lexical.h"
#include "support/range.h"
#include "support/strings.h"

#include <fmt/core.h>

namespace quorbin::latex::editing {

namespace {

std::string_view name_of(FloatKind kind) {
    return kind == FloatKind::Table ? "table" : "figure";
}

}  // namespace

std::string FloatEnv::begin(FloatKind kind) const {
    // Gives `\begin{table*}` or `\begin{table}[h]`: the starred form gets no placement option.
    return fmt::format("\\begin{{{}{}", name_of(kind), wide ? "*}" : "}[h]");
}

std::string FloatEnv::end(FloatKind kind) const {
    return fmt::format("\\end{{{}{}}}", name_of(kind), wide ? "*" : "");
}

LineBlock line_block(std::string_view line) {
    line = trim(line);
    if (line.empty())
        return LineBlock::Blank;
    const auto name = leading_control_word(line);
    if (name == "end") {
        // `\end{document}` is the one end that a float has to precede, since LaTeX typesets
        // nothing after it.
        const auto argument = trim_start(slice_from(line, 1 + name.size()));
        return argument.starts_with("{document}") ? LineBlock::Before : LineBlock::After;
    }
    if (name == "begin")
        return LineBlock::Before;
    if (name == "label")
        return LineBlock::Label;
    return sectioning_level(name) || name == "item" || name == "maketitle" ? LineBlock::After
                                                                           : LineBlock::Text;
}

}  // namespace quorbin::latex::editing
