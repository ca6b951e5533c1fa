/*
 * Puts counter names and numbers into the words of a reference, and reduces LaTeX to plain text. A
 * counter that the table of names lacks gives no name, and a number without a name stands alone.
 */
#include "latex/labels/wording.h"

#include "latex/scanner/lexical.h"
#include "support/ascii.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <fmt/core.h>

namespace quorbin::latex::labels {

// The match is case-sensitive: `Item` and `enumi` both give "item", while `item` itself gives
// none.
std::optional<std::string_view> autoref_name(std::string_view kind) {
    static constexpr std::pair<std::string_view, std::string_view> names[] = {
        {"part", "Part"},
        {"Item", "item"},
        {"enumi", "item"},
        {"page", "page"},
        {"table", "Table"},
        {"figure", "Figure"},
        {"equation", "Equation"},
        {"theorem", "Theorem"},
        {"appendix", "Appendix"},
        {"chapter", "chapter"},
        {"section", "section"},
        {"subsection", "subsection"},
        {"subsubsection", "subsubsection"},
        {"paragraph", "paragraph"},
        {"subparagraph", "subparagraph"},
        {"footnote", "footnote"},
    };
    for (const auto& [counter, name] : names) {
        if (counter == kind)
            return name;
    }
    return std::nullopt;
}

std::string with_initial(std::string_view name, Initial initial) {
    return initial == Initial::Capital ? unicode::capitalize(name) : std::string(name);
}

std::string named(std::optional<std::string_view> name, Initial initial, std::string_view number) {
    return name ? fmt::format("{} {}", with_initial(*name, initial), number) : std::string(number);
}

std::string parenthesised(std::string_view number) {
    return fmt::format("({})", number);
}

std::string conjoin(std::span<const std::string> items, std::string_view last_separator) {
    // None and one are handled first, because `back()` on an empty span is undefined and a single
    // item takes no separator.
    if (items.size() < 2)
        return join(items, "");
    return fmt::format("{}{}{}", join(items.first(items.size() - 1), ", "), last_separator, items.back());
}

std::string plain(std::string_view latex) {
    const auto in_name = [](char32_t c) { return ascii::is_alpha(c) || c == '@'; };
    std::string text;
    for (size_t i = 0; i < latex.size();) {
        const char c = latex[i++];
        // A control word goes together with one space after it, but its argument stays:
        // `\textbf{A~b}` gives "A b".
        if (c == '\\' && in_name(byte_at(latex, i))) {
            i = utf8::skip_while(latex, i, in_name);
            if (byte_at(latex, i) == ' ')
                ++i;
        } else if (c == '\\') {
            // The character after any other backslash is kept, so `\%` gives "%". A backslash at
            // the very end adds nothing, since `substr` allows a start equal to the size.
            text += latex.substr(i++, 1);
        } else if (c != '{' && c != '}') {
            text += c == '~' ? ' ' : c;
        }
    }
    return std::string(trim(text));
}

}  // namespace quorbin::latex::labels
