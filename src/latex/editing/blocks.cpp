/*
 * Builds the edits that set a block template on its own lines around a selection. `placed` does
 * the common work: it trims the selection to the body, decides on line breaks and indentation, and
 * splits the template at its marker. `equation` and `table` supply templates with such a marker,
 * and `fill_body` later replaces the `%` that an empty body leaves.
 */
#include "latex/editing/blocks.h"

#include "latex/editing/inline_commands.h"
#include "latex/editing/lines.h"
#include "support/strings.h"
#include "support/verify.h"

namespace quorbin::latex::editing {

namespace {

/// The template with its later lines indented, and a `%` on the body's own line if `body` is empty.
std::string laid_out(std::string_view block, std::string_view indent, std::string_view body) {
    return join(split(block, '\n'), fmt::format("\n{}", indent), [&](std::string_view line) {
        // A table's marker shares its line with the cells, so that line is not blank and gets no
        // `%`.
        const bool stays_blank = body.empty() && trim(line) == std::string_view(&body_marker, 1);
        return fmt::format("{}{}", line, stays_blank ? "%" : "");
    });
}

}  // namespace

Edit placed(std::string_view text, Range selection, std::string_view block, BlockKind kind) {
    VERIFY(block.contains(body_marker));
    const auto selected = slice(text, selection);
    const auto body = trim(selected);
    // Counted back from the end: if 10 to 15 selects ` ab  `, four bytes remain after the leading
    // space, so the body starts at 11 and has size 2. An all-blank selection gives an empty range
    // at its end.
    const Range moved = Range::sized(selection.end - trim_start(selected).size(), body.size());

    const Range line = line_at(text, moved.start);
    const auto indent = indentation(slice(text, line));
    const auto before = slice(text, {line.start, moved.start});
    const auto after = slice(text, {moved.end, line_end(text, moved.end)});
    const bool has_before = !is_blank(before);
    const bool has_after = !is_blank(after);

    const auto next = line_after(text, moved.end);
    // What the block will touch on either side: the rest of the body's own line if it has any text
    // there, else the neighbouring line.
    const auto above = has_before ? before : line_before(text, line.start).value_or("");
    const auto below = has_after ? after : next ? first_line(slice_from(text, next->start)) : "";
    // The one blank line between two paragraphs must not be used up, or they would run together.
    const bool parts_paragraphs =
        body.empty() && !has_before && !has_after && !is_blank(above) && !is_blank(below);
    // Right under a paragraph a float gets a blank line above it, but not where text follows too,
    // since that would split a paragraph.
    const bool ends_paragraph = kind == BlockKind::Float && body.empty() &&
                                line_block(above) == LineBlock::Text && line_block(below) != LineBlock::Text;

    const auto prefix =
        fmt::format("{}{}{}", has_before ? "\n" : "", parts_paragraphs || ends_paragraph ? "\n" : "", indent);
    const auto suffix = has_after ? fmt::format("\n{}", indent) : parts_paragraphs ? "\n" : "";
    // The first line is left without indentation here; `prefix` brings it.
    const auto lines = laid_out(block, indent, body);
    const size_t marker = lines.find(body_marker);
    // Text before the body stays untouched. With none, the edit starts at the line's start, so the
    // old indentation is replaced and not doubled.
    return Edit::around({has_before ? moved.start : line.start, moved.end}, prefix + lines.substr(0, marker),
                        body, lines.substr(marker + 1) + suffix);
}

Result<Edit> equation(std::string_view text, Range selection) {
    TRY(check_fits_in_math(slice(text, selection)));
    const auto block = fmt::format("\\begin{{equation}}\n{}{}\n\\end{{equation}}", indent_unit, body_marker);
    return placed(text, selection, block, BlockKind::Display);
}

std::string table(size_t rows, size_t columns, FloatEnv environment) {
    // Zero columns count as one, as zero rows do below. Three columns give two ` & ` and the
    // column format `ccc`.
    const size_t further_columns = saturating_sub(columns, 1);
    const auto cells = repeat(" & ", further_columns) + " \\\\\n";
    std::string block = environment.begin(FloatKind::Table) + "\n  \\centering\n";
    block += "  \\begin{tabular}{" + repeat("c", further_columns + 1) + "}\n    \\hline\n";
    block += fmt::format("    {}{}", body_marker, cells);
    block += repeat("    " + cells, saturating_sub(rows, 1));
    block += "    \\hline\n  \\end{tabular}\n  \\caption{Caption}\n  \\label{tab:}\n";
    return block + environment.end(FloatKind::Table);
}

std::optional<Edit> fill_body(std::string_view text, size_t caret, std::string_view typed) {
    const Range line = line_at(text, caret);
    const Range placeholder{caret, line.end};
    // Acts only if the caret is right before a lone `%` that ends the line, with nothing but
    // blanks in front. Typed blanks or line breaks leave the `%` in place, as the line would still
    // be blank or be split.
    if (slice(text, placeholder) != "%" || !is_blank(slice(text, {line.start, caret})) || is_blank(typed) ||
        typed.contains('\n'))
        return std::nullopt;
    return Edit::around(placeholder, typed, "", "");
}

}  // namespace quorbin::latex::editing
