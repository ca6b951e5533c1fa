#pragma once

#include "latex/projection/projection.h"
#include "latex/rules/edit.h"
#include "support/range.h"

#include <string_view>
#include <vector>

// What text entering the rendered document is: LaTeX already, formulas, or prose; and whether the place it
// enters takes it as LaTeX source, unchanged.

namespace quorbin::latex::rules::paste {

/// Whether text at the selection goes into the source unchanged: a `\verb` body, a formula, a chip, text
/// shown as source, or a command's hidden markup.
bool takes_source(const projection::Projection& projection, Range selection);

/// The formulas written with `$` or `$$` in a plain text, in order.
std::vector<Range> math_spans(std::string_view text);

/// Whether the text holds a backslash followed by an ASCII letter or punctuation: a command or an escape.
bool has_control_sequence(std::string_view text);

/// Whether the text looks like LaTeX: a command or escape, a formula, a superscript or a tie.
bool is_latex(std::string_view text);

/// Plain text pasted over the selection: LaTeX as it is, prose escaped, lines joined where the place holds no
/// paragraph break. `latex` says the text is known to be LaTeX source.
Edit pasted_text(const projection::Projection& projection, Range selection, std::string_view text,
                 bool latex);

/// Whether the `~` at `at` ties two words.
bool is_tie(std::string_view text, std::size_t at);

}  // namespace quorbin::latex::rules::paste
