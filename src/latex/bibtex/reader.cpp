/*
 * Reads BibTeX into entries for showing, leaving out what it cannot read instead of reporting
 * errors. `entries` first finds where each entry starts, then gives `read_entry` the text up to
 * the next start, so a broken entry costs only itself. That splits off type and key, and `fields`
 * works through the rest, with `take_value` cutting one value at a time off the front.
 */
#include "latex/bibtex/reader.h"

#include "latex/scanner/lexical.h"
#include "support/ascii.h"
#include "support/range.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>

namespace quorbin::latex::bibtex {
namespace {

constexpr size_t npos = std::string_view::npos;

/// Without the brackets that close the entry.
std::string_view without_closers(std::string_view text) {
    // For an entry without a comma: `key}` in `@misc{key}` gives "key".
    return trim(trim_end(trim_end(text), "})"));
}

/// Where the value that `text` starts with, in braces or quotes, closes; the end of the text if it never
/// does.
size_t value_close(std::string_view text) {
    const bool quoted = text.front() == '"';
    // The opening brace is already counted, so `{a {b} c}` goes to 2 and back to 1 and closes at
    // 8. A quoted value starts at 0 and can close only there, so a quote within braces is part of
    // it.
    int depth = quoted ? 0 : 1;
    for (size_t i = 1; i < text.size(); ++i) {
        depth += (text[i] == '{') - (text[i] == '}');
        if (depth == 0 && (!quoted || (text[i] == '"' && text[i - 1] != '\\')))
            return i;
    }
    return text.size();
}

std::string_view take_value(std::string_view& text) {
    const std::string_view value = trim_start(text);
    if (value.starts_with('{') || value.starts_with('"')) {
        const size_t close = value_close(value);
        text = slice_from(value, close + 1);
        return slice(value, {1, close});
    }
    // The comma or bracket stays in `text`, so `2020, month = jan` leaves `, month = jan` for
    // `fields` to go on from.
    const size_t end = value.find_first_of(",})");
    text = slice_from(value, end);
    return slice_to(value, end);
}

std::string cleaned(std::string_view value) {
    std::string text;
    for (size_t i = 0; i < value.size(); ++i) {
        // Of a command only the backslash goes, so `The {\TeX}book` becomes "The TeXbook".
        const bool starts_command = value[i] == '\\' && ascii::is_alpha(byte_at(value, i + 1));
        if (!starts_command && value[i] != '{' && value[i] != '}')
            text += value[i];
    }
    return collapse_whitespace(text);
}

bool is_field_name(std::string_view name) {
    return !name.empty() && std::ranges::all_of(name, [](char c) {
        return ascii::is_alphanumeric(c) || c == '-' || c == '_';
    });
}

bool is_entry_type(std::string_view written) {
    const std::string type = ascii::to_lower(trim(written));
    // White space inside the type means prose that happens to start with `@`, not an entry.
    return type != "preamble" && type != "comment" && type != "string" &&
           !utf8::any_of(type, unicode::is_whitespace);
}

/// `text` runs from just after an `@` to the next entry.
std::optional<KeyedEntry> read_entry(std::string_view text, Site site) {
    const size_t bracket = text.find_first_of("({");
    if (bracket == npos || !is_entry_type(text.substr(0, bracket)))
        return std::nullopt;
    const std::string_view body = text.substr(bracket + 1);
    const auto halves = split_once(body, ",");
    const std::string_view key = halves ? trim(halves->first) : without_closers(body);
    // A bracket or line feed shows that the comma belongs to later text: `@misc{a} one, two` would
    // give the key `a} one`.
    if (key.empty() || key.find_first_of("\n)}") != npos)
        return std::nullopt;

    Fields found = halves ? fields(halves->second) : Fields();
    // Looking up an absent field adds it empty, so no case needs its own test. A `date` of 2019-05
    // gives the year 2019. The view points into `found`, which must stay until the year is copied
    // below.
    const std::string_view year = found["year"].empty() ? utf8::first_chars(found["date"], 4) : found["year"];
    return KeyedEntry{
        std::string(key),
        {std::move(site), std::move(found["title"]), tidy_authors(found["author"]), std::string(year)}};
}

}  // namespace

bool starts_entry(std::string_view line) {
    return trim_start(line).starts_with('@');
}

std::vector<KeyedEntry> entries(std::string_view text, std::string_view file) {
    struct Start {
        size_t offset;
        std::uint32_t line;
    };
    std::vector<Start> starts;
    std::string_view rest = text;
    for (std::uint32_t number = 0; !rest.empty(); ++number) {
        // The number counts all lines from 0, as `Site` does; the offset is that of the `@`, past
        // any indentation.
        if (const std::string_view line = take_line(rest); starts_entry(line))
            starts.push_back({range_in(text, line).start + line.find('@'), number});
    }

    std::vector<KeyedEntry> found;
    for (size_t i = 0; i < starts.size(); ++i) {
        const size_t end = i + 1 < starts.size() ? starts[i + 1].offset : text.size();
        if (auto entry =
                read_entry(slice(text, {starts[i].offset + 1, end}), {std::string(file), starts[i].line}))
            found.push_back(std::move(*entry));
    }
    return found;
}

Fields fields(std::string_view body) {
    const auto separates = [](char32_t c) { return c == ',' || unicode::is_whitespace(c); };
    Fields found;
    // Skipping commas as well as white space lets a doubled or trailing comma pass. After the last
    // field only the closing bracket is left, without an `=`, and the loop ends.
    while (const auto halves = split_once(body.substr(utf8::skip_while(body, 0, separates)), "=")) {
        const std::string_view name = trim(halves->first);
        if (!is_field_name(name))
            break;
        body = halves->second;
        // The first of repeated fields wins. The value is taken off `body` even then, as arguments
        // are evaluated before the call, so the loop still moves on.
        found.try_emplace(ascii::to_lower(name), cleaned(take_value(body)));
    }
    return found;
}

std::string tidy_authors(std::string_view authors) {
    constexpr size_t shown = 3;
    std::vector<std::string> names;
    for (const std::string_view author : split(authors, " and ")) {
        // "Knuth, Donald E." becomes "Donald E. Knuth". A name without a comma counts wholly as
        // the surname and stays in its written order.
        const auto [surname, given] = split_once(author, ",").value_or(StringHalves(author, ""));
        const std::string name = std::string(trim(given)) + ' ' + std::string(trim(surname));
        if (is_blank(name))
            continue;
        // Reached only with a fourth name that is not blank, so exactly three are listed without
        // "et al."
        if (names.size() == shown)
            return join(names, ", ") + " et al.";
        names.emplace_back(trim(name));
    }
    return join(names, ", ");
}

bool is_key(std::string_view text) {
    // Stricter than `read_entry`, which accepts a key such as `a#b` from a file.
    const auto is_forbidden = [](char32_t c) {
        return unicode::is_whitespace(c) || unicode::is_control(c) ||
               std::u32string_view(U"\"#%'(),=\\{}~").contains(c);
    };
    return !text.empty() && !utf8::any_of(text, is_forbidden);
}

}  // namespace quorbin::latex::bibtex
