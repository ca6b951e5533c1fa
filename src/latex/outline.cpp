/*
 * Builds the outline of a LaTeX text from its sectioning tokens. An `Outline` holds two lists in
 * step, the headings and the index of the token each came from, which lets a later call reuse what
 * lies outside an edit and read again only the tokens of the splice. Levels are stored as the
 * tokens give them and `shown` shifts a copy, since an edit can change which level is the
 * shallowest.
 */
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
    // In `\textcolor{red}{A}` the first group is skipped and the second loses its braces in
    // `clean_title`, which leaves "A".
    return name == "texorpdfstring" || name == "textcolor" || name == "href";
}

/// An unclosed group takes all of `text`.
std::string_view after_group(std::string_view text) {
    const auto found = group(text, Escapes::Honoured);
    return found ? found->rest : std::string_view();
}

std::string_view after_arguments(std::string_view text) {
    // Takes groups only while they follow one another directly. With no `]`, `min` keeps `npos`
    // from wrapping to 0 when 1 is added, which would cut nothing and keep the loop running.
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
    // Any other command stays as written with its arguments: `\LaTeX{} b` adds `\LaTeX{}` and goes
    // on at the space. What remains is the tail of `text`, so its size tells how much to keep.
    const std::string_view rest = after_arguments(arguments);
    title += text.substr(0, text.size() - rest.size());
    return rest;
}

std::string clean_title(std::string_view source) {
    std::string title;
    bool in_math = false;
    while (!source.empty()) {
        const char c = source.front();
        // Must come before the test for `%`, or an escaped percent sign would start a comment.
        if (c == '\\') {
            source = append_control_sequence(title, source);
            continue;
        }
        if (c == '%') {
            // A comment in a title wrapped over lines ends at its line's end, where the title goes on.
            const std::size_t feed = source.find('\n');
            source.remove_prefix(feed == std::string_view::npos ? source.size() : feed);
            continue;
        }
        if (c == '$')
            in_math = !in_math;
        // Braces only group in running text, but in math they carry meaning: `$x^{2}$ {A}` becomes
        // `$x^{2}$ A`.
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

std::vector<Heading> headings(std::string_view text, TokenView tokens) {
    return outline_of(text, tokens).shown();
}

namespace {

/// Adds the headings of the tokens from `first` up to `end`, counting their lines from `counted`, where the
/// line is `line`.
void add_headings(Outline& outline, std::string_view text, TokenView tokens, std::size_t first,
                  std::size_t end, size_t& counted, std::uint32_t& line) {
    // `counted` and `line` move on with each heading, so no stretch of text is counted twice. This
    // needs the tokens in the order of the text.
    for (std::size_t index = first; index < end; ++index) {
        const Token& token = tokens[index];
        if (token.kind != TokenKind::Sectioning)
            continue;
        line += std::ranges::count(slice(text, {counted, token.span.start}), '\n');
        counted = token.span.start;
        outline.headings.push_back({clean_title(slice(text, token.argument)), token.level, line});
        outline.tokens.push_back(index);
    }
}

}  // namespace

Outline outline_of(std::string_view text, TokenView tokens) {
    Outline outline;
    size_t counted = 0;
    std::uint32_t line = 0;
    add_headings(outline, text, tokens, 0, tokens.size(), counted, line);
    return outline;
}

Outline outline_of(std::string_view text, TokenView tokens, const Outline& before, const Splice& splice) {
    if (splice.end > tokens.size() || before.headings.size() != before.tokens.size())
        return outline_of(text, tokens);
    Outline outline;
    // The old tokens from `first` up to `old_end` gave way to the new ones from `first` up to
    // `end`. With 3, 5 and 6, of the old indices 1, 4 and 7 the first is kept, 4 is dropped and 7
    // becomes 8.
    const auto kept = std::ranges::lower_bound(before.tokens, splice.first);
    const auto kept_count = static_cast<std::size_t>(kept - before.tokens.begin());
    outline.headings.assign(before.headings.begin(), before.headings.begin() + kept_count);
    outline.tokens.assign(before.tokens.begin(), kept);
    // Counting resumes at the last kept heading, which stands before the splice and so keeps its
    // index and line.
    size_t counted = outline.tokens.empty() ? 0 : tokens[outline.tokens.back()].span.start;
    std::uint32_t line = outline.headings.empty() ? 0 : outline.headings.back().line;
    add_headings(outline, text, tokens, splice.first, splice.end, counted, line);
    // The headings past what was read again stand as they stood, the lines that the edit added or took away
    // further on.
    auto moved = std::ranges::lower_bound(before.tokens, splice.old_end);
    if (moved == before.tokens.end())
        return outline;
    const std::size_t index = static_cast<std::size_t>(moved - before.tokens.begin());
    const std::size_t token = *moved - splice.old_end + splice.end;
    const std::int64_t lines = std::int64_t{line} +
                               std::ranges::count(slice(text, {counted, tokens[token].span.start}), '\n') -
                               before.headings[index].line;
    for (std::size_t i = index; i < before.headings.size(); ++i) {
        Heading heading = before.headings[i];
        heading.line = static_cast<std::uint32_t>(heading.line + lines);
        outline.headings.push_back(std::move(heading));
        outline.tokens.push_back(before.tokens[i] - splice.old_end + splice.end);
    }
    return outline;
}

std::vector<Heading> Outline::shown() const {
    std::vector<Heading> found = headings;
    // `min_element` on an empty list gives the end, which must not be dereferenced.
    if (found.empty())
        return found;
    const size_t shallowest = std::ranges::min_element(found, {}, &Heading::level)->level;
    // Levels 1, 2 and 2 become 0, 1 and 1.
    for (Heading& heading : found)
        heading.level -= shallowest;
    return found;
}

}  // namespace quorbin::latex
