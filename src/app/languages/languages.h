#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorbin::application {

/// A copy of a LaTeX `text` written, byte for byte in place, as the highlighter's grammar should read it
/// where the text as it stands misleads it: the argument of a `\verb` or `\lstinline`, as `\verb|$|`, as the
/// code it is, a label's name, as `\label{cor:so $x$ 1482}`, as one name, and two formulas side by side, as
/// `$a$$b$`, as one, so that both are coloured as formulas. None where it reads the text as it stands.
std::optional<std::string> latex_read_apart(std::string_view text);

/// Makes "latex" and "bibtex" known to code editors and code blocks. Start-up calls it once.
void register_languages();

}  // namespace quorbin::application
