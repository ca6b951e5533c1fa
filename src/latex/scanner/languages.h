#pragma once

#include <string_view>

// The languages whose shorthands take the straight double quote, as babel and polyglossia name them.

namespace quorbin::latex {

/// Whether a word of `text` (a run of ASCII letters and digits) names such a language, in any case.
bool names_shorthand_language(std::string_view text);

/// What the commands that set languages (`\usepackage`, `\selectlanguage`, `\begin{otherlanguage}` and the
/// like) read in a text, comments left out.
struct LanguageCommands {
    /// An argument of one names such a language, as a whole word.
    bool name_shorthand_language = false;
    /// One reads on to the end of the text, with an argument left open or nothing but white space after its
    /// arguments, so that in a longer text it could read more.
    bool read_to_end = false;
};

/// Of the commands whose backslash lies on the lines from `from` to `to` of `text` (`from` a line's start),
/// each read with its arguments as far as they go in `text`. The reading stops at the first that names a
/// shorthand language.
LanguageCommands read_language_commands(std::string_view text, std::size_t from = 0,
                                        std::size_t to = std::string_view::npos);

}  // namespace quorbin::latex
