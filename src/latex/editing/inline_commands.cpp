/*
 * Builds the edits that insert a link or wrap the selection in a command or in math. `wrap` and
 * `inline_math` first cut a final comment off the selection, then return an `Edit` that keeps the
 * wrapped text selected. `wrap_key` and `inline_math` can refuse the selection, and do so before
 * they build an edit.
 */
#include "latex/editing/inline_commands.h"

#include "latex/editing/brace_scan.h"
#include "latex/scanner/commands.h"
#include "latex/scanner/lexical.h"
#include "latex/scanner/scanner.h"
#include "support/strings.h"

namespace quorbin::latex::editing {

namespace {

/// Whether `line` stops inside the braces of a reference or citation.
bool ends_in_key(std::string_view line) {
    // Reads on from the last backslash: in `\cite[p. 2]{a,` the optional argument is skipped and
    // `{a,` has no closing brace, so the line stops in a key.
    const auto command = slice_from(line, line.rfind('\\'));
    const auto name = leading_control_word(command);
    if (!is_ref(name) && !is_cite(name))
        return false;
    auto rest = trim_start(without_prefix(slice_from(command, 1 + name.size()), "*"));
    while (rest.starts_with('[') && rest.contains(']'))
        rest = trim_start(rest.substr(rest.find(']') + 1));
    return rest.starts_with('{') && !rest.contains('}');
}

}  // namespace

// Percent signs are escaped before carets, because the replacement for a caret brings in a percent
// sign of its own that must not be escaped again.
Edit link(Range selection, std::string_view address, std::string_view label) {
    // TeX reads "^^" and two hexadecimal digits as the character that they name, a closing brace too.
    const auto escaped = replace_all(replace_all(address, "%", "\\%"), "^", "\\%5E");
    if (is_blank(label))
        return Edit::around(selection, fmt::format("\\url{{{}}}", escaped), "", "");
    const Range words = range_in(label, trim(label));
    // Blanks around the label stay outside the link, and the caret lands right after its closing
    // brace.
    const auto command =
        fmt::format("{}\\href{{{}}}{{{}}}", slice_to(label, words.start), escaped, slice(label, words));
    return Edit::around(selection, command, "", slice_from(label, words.end));
}

Edit wrap(std::string_view text, Range selection, std::string_view command) {
    selection = without_final_comment(text, selection);
    return Edit::around(selection, fmt::format("\\{}{{", command), slice(text, selection), "}");
}

Result<Edit> wrap_key(std::string_view text, Range selection, std::string_view command) {
    if (ends_in_key(slice(text, {line_start(text, selection.start), selection.start})))
        return fail("A citation or reference can't go inside another one's key.");
    // A comma is let through, so a list of keys such as `a,b` can be wrapped at once.
    if (slice(text, selection).find_first_of("\\{}[]()$%&#=^~") != std::string_view::npos)
        return fail("A key can't hold a command, braces or math.");
    return wrap(text, selection, command);
}

Result<void> check_fits_in_math(std::string_view text) {
    using enum TokenKind;
    for (const Token& token : scan(text)) {
        const TokenKind kind = token.kind;
        if (kind == Begin || kind == Dollar || kind == DoubleDollar || kind == OpenParen ||
            kind == OpenBracket)
            return fail("Math can't hold math or an environment.");
    }
    return {};
}

Result<Edit> inline_math(std::string_view text, Range selection) {
    selection = without_final_comment(text, selection);
    const auto formula = slice(text, selection);
    TRY(check_fits_in_math(formula));
    // An empty formula would itself give `$$`, and a dollar next to the selection would pair up
    // with the added one: `x` selected after `$a$` becomes `$a$\(x\)`.
    if (formula.empty() || slice_to(text, selection.start).ends_with('$') ||
        byte_at(text, selection.end) == '$')
        return Edit::around(selection, "\\(", formula, "\\)");
    return Edit::around(selection, "$", formula, "$");
}

}  // namespace quorbin::latex::editing
