/*
 * Compiles a query into a matcher, runs it over one text, and builds the previews that show each
 * match. Searching and replacing both go through Matcher::matches, which drops empty matches. A
 * search makes a single pass over the text where the matcher allows it and goes line by line
 * otherwise; a replacement goes line by line in either case. Ranges are byte offsets, and the
 * per-line route adds the line's start to turn them into offsets of the whole text.
 */
#include "latex/search/matcher.h"

#include "core/files.h"
#include "support/ascii.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>
#include <array>

namespace quorbin::latex::search {
namespace {

constexpr size_t expression_size_limit = 4 << 20;
constexpr size_t snippet_bytes_before = 40;
constexpr size_t snippet_bytes = 160;
constexpr std::string_view ellipsis = "…";

std::string_view without_line_end(std::string_view line) {
    return trim_end(line, "\r\n");
}

/// Visits the matches of each line alone, with the line's offset in `text`, while `visit` returns true.
void matches_by_line(std::string_view text, const Matcher& matcher,
                     FunctionRef<bool(const RegexMatch&, size_t)> visit) {
    // Returning false from the inner visitor ends only the current line's matches, so the flag
    // carries the refusal to the outer loop as well.
    bool wanted = true;
    for (size_t start = 0; wanted && start < text.size();) {
        const size_t end = line_end(text, start);
        matcher.matches(without_line_end(slice(text, {start, end})),
                        [&](const RegexMatch& match) { return wanted = visit(match, start); });
        start = end + 1;
    }
}

}  // namespace

Result<std::optional<Matcher>> Matcher::create(const Query& query) {
    if (query.text.empty())
        return std::nullopt;
    const bool literal = !query.regular_expression;
    auto expression = Regex::compile(literal ? Regex::escape(query.text) : query.text,
                                     {.ignore_case = !query.match_case,
                                      .whole_word = query.whole_word,
                                      .unicode_classes = true,
                                      .size_limit = expression_size_limit});
    // The size error is told apart first, then an error with a blank message gets a general one;
    // any other keeps the regex library's own words.
    if (!expression && expression.error().code() == std::errc::value_too_large)
        return fail("The regular expression is too large.");
    if (!expression && trim(expression.error().message()).empty())
        return fail("Invalid regular expression");
    if (!expression)
        return std::unexpected(expression.error());
    // A literal with a line break is sent line by line, where it finds nothing in "a\nb", because
    // each line is handed over without its end.
    const bool whole_text =
        literal ? query.text.find_first_of("\r\n") == std::string::npos : expression->is_line_local();
    return Matcher{std::move(*expression), literal, whole_text};
}

void Matcher::matches(std::string_view text, FunctionRef<bool(const RegexMatch&)> visit) const {
    expression.for_each_match(text,
                              [&](const RegexMatch& match) { return match.text().empty() || visit(match); });
}

std::vector<Hit> search_text(std::string_view text, const Matcher& matcher, size_t limit) {
    std::vector<Hit> hits;
    // The limit is tested only after a hit is stored, so zero has to be turned away here.
    if (limit == 0)
        return hits;
    Range line = {0, line_end(text, 0)};
    size_t index = 0;
    const auto add = [&](const RegexMatch& match, size_t base) {
        const Range range = match.range() + base;
        // Matches arrive from left to right, so the line only moves forward and the text's lines
        // are walked once, not once for each hit.
        for (; range.start > line.end; ++index)
            line = {line.end + 1, line_end(text, line.end + 1)};
        Preview preview = snippet(without_line_end(slice(text, line)), range - line.start);
        hits.push_back({range, index, std::move(preview.text), preview.range});
        return hits.size() < limit;
    };
    if (matcher.whole_text)
        matcher.matches(text, [&](const RegexMatch& match) { return add(match, 0); });
    else
        matches_by_line(text, matcher, add);
    return hits;
}

Replaced replace_text(std::string_view text, const Matcher& matcher, std::string_view replacement) {
    Replaced replaced;
    replaced.text.reserve(text.size());
    size_t copied = 0;
    matches_by_line(text, matcher, [&](const RegexMatch& match, size_t base) {
        const Range range = match.range() + base;
        // Copies what lies between the previous match and this one, line ends included. With "a b
        // a" and "x" for "a", the pieces are "", "x", " b ", "x", and an empty tail.
        replaced.text += slice(text, {copied, range.start});
        if (matcher.literal)
            replaced.text += replacement;
        else
            replaced.text += matcher.expression.expand(match, replacement);
        copied = range.end;
        ++replaced.count;
        return true;
    });
    replaced.text += slice_from(text, copied);
    return replaced;
}

Preview snippet(std::string_view line, Range match) {
    const size_t lead = utf8::skip_while(line, 0, unicode::is_whitespace);
    const size_t earliest = utf8::floor_boundary(line, saturating_sub(match.start, snippet_bytes_before));
    // Starts at the first visible character, or up to 40 bytes before a match further in. For
    // ASCII with the indentation ending at 4 and a match at 100 to 105, the start is 60 and the
    // end at most 220. A match inside the indentation pulls the start back to itself.
    const size_t start = std::max(std::min(lead, match.start), earliest);
    const size_t end = utf8::floor_boundary(line, std::max(match.end, start + snippet_bytes));

    std::string text(start > lead ? ellipsis : "");
    // The leading ellipsis takes three bytes in UTF-8, so that match moves to 43 to 48 in the
    // snippet. Cutting only indentation adds no ellipsis.
    const Range range = match - start + text.size();
    text += slice(line, {start, end});
    if (end < line.size())
        text += ellipsis;
    return {std::move(text), range};
}

Preview fit(std::string_view text, Range match, size_t width) {
    // Half the room left beside the match goes to the text before it, counted in characters. Width
    // 20 and a match of 6 give 7: the ellipsis and the last 6 characters. A match wider than the
    // width gives 0, and the result starts at the match.
    const size_t budget = saturating_sub(width, utf8::char_count(slice(text, match))) / 2;
    const std::string_view before = slice_to(text, match.start);
    if (utf8::char_count(text) <= width || utf8::char_count(before) <= budget)
        return {std::string(text), match};

    std::string fitted;
    if (budget > 0)
        fitted.append(ellipsis).append(utf8::last_chars(before, budget - 1));
    const Range range = Range::sized(fitted.size(), match.size());
    fitted += slice_from(text, match.start);
    return {std::move(fitted), range};
}

bool is_searchable(std::string_view path) {
    constexpr std::array extensions = {".tex", ".txt", ".bib", ".cls", ".sty"};
    // Any hidden folder on the way counts too, so "a/.b/c.tex" is left out.
    const bool hidden = path.starts_with('.') || path.contains("/.");
    return !hidden && core::files::is_project_path(path) &&
           std::ranges::any_of(extensions, [&](std::string_view extension) {
               return ascii::ends_with_ignoring_case(path, extension);
           });
}

}  // namespace quorbin::latex::search
