#pragma once

#include "latex/projection/lexer.h"
#include "tamsi/base/input/language/highlighter.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorbin::application {

/// A copy of a LaTeX `text` written, byte for byte in place, as the highlighter's grammar should read it
/// where the text as it stands misleads it: the argument of a `\verb` or `\lstinline`, as `\verb|$|`, as the
/// code it is, a label's name, as `\label{cor:so $x$ 1482}`, as one name, and two formulas side by side, as
/// `$a$$b$`, as one, so that both are coloured as formulas. None where it reads the text as it stands.
std::optional<std::string> latex_read_apart(std::string_view text);
/// The same for a document that declares `theorems`, at whose `\begin` a formula left open ends, for the
/// highlighter of its source (`InputBaseState::set_highlighter_reading`); none where it declares none.
tamsi::base::input::TextReading latex_reading(latex::projection::TheoremNames theorems);

/// Makes "latex" and "bibtex" known to code editors and code blocks. Start-up calls it once.
void register_languages();

}  // namespace quorbin::application
