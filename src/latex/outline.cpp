#include "latex/outline.h"

#include "latex/scanner/lexical.h"
#include "latex/scanner/scanner.h"
#include "support/strings.h"

#include <algorithm>

namespace quorbin::latex {
namespace {

bool is_font_command(std::string_view name) {
    static constexpr std::string_view names[] = {
        "textbf",   "textit",   "textsl",     "textsc",  "textrm",    "textsf",   "texttt",
        "textup",   "textmd",   "textnormal", "emph",    "underline", "mbox",     "url",
        "bfseries", "itshape",  "slshape",    "scshape", "upshape",   "mdseries", "ttfamily",
        "rmfamily", "sffamily", "normalfont", "em",      "bf",        "it",       "sl",
        "sc",       "tt",       "rm",         "sf",      "noindent"};
    return std::ranges::find(names, name) != std::end(names);
}

/// Whether only the command's second argument is for reading.
bool hides_first_argument(std::string_view name) {
    return name == "texorpdfstring" || name == "textcolor" || name == "href";
}

/// An unclosed group takes all of `text`.
std::string_view after_group(std::string_view text) {
    const auto found = group(text, Escapes::Honoured);
    return found ? found->rest : std::string_view();
}

std::string_view after_arguments(std::string_view text) {
    while (text.starts_with('{') || text.starts_with('['))
        text = text.front() == '{' ? after_group(text)
                                   : slice_from(text, std::min(text.find(']'), text.size()) + 1);
    return text;
}

/// Appends what shows of the control sequence that `text` starts with, and returns the text after it.
std::string_view append_control_sequence(std::string& title, std::string_view text) {
    const std::string_view name = leading_control_word(text);
    if (name.empty()) {
        const char symbol = byte_at(text, 1);
        if (is_escapable(symbol))
            title += symbol;
        else if (symbol == '\\' || symbol == ' ')
            title += ' ';
        else
            title += slice_to(text, 2);
        return slice_from(text, 2);
    }
    const std::string_view arguments = text.substr(1 + name.size());
    if (is_font_command(name))
        return trim_start(arguments);
    if (hides_first_argument(name) && arguments.starts_with('{'))
        return after_group(arguments);
    const std::string_view rest = after_arguments(arguments);
    title += text.substr(0, text.size() - rest.size());
    return rest;
}

std::string clean_title(std::string_view source) {
    std::string title;
    bool in_math = false;
    while (!source.empty()) {
        const char c = source.front();
        if (c == '\\') {
            source = append_control_sequence(title, source);
            continue;
        }
        if (c == '$')
            in_math = !in_math;
        if (in_math || (c != '{' && c != '}'))
            title += c == '~' ? ' ' : c;
        source.remove_prefix(1);
    }
    return collapse_whitespace(title);
}

}  // namespace

std::vector<Heading> headings(std::string_view text) {
    return headings(text, scan(text));
}

std::vector<Heading> headings(std::string_view text, std::span<const Token> tokens) {
    std::vector<Heading> found;
    std::uint32_t line = 0;
    size_t counted = 0;
    for (const Token& token : tokens) {
        if (token.kind != TokenKind::Sectioning)
            continue;
        line += std::ranges::count(slice(text, {counted, token.span.start}), '\n');
        counted = token.span.start;
        found.push_back({clean_title(slice(text, token.argument)), token.level, line});
    }
    if (found.empty())
        return found;
    const size_t shallowest = std::ranges::min_element(found, {}, &Heading::level)->level;
    for (Heading& heading : found)
        heading.level -= shallowest;
    return found;
}

}  // namespace quorbin::latex
