#include "latex/rules/quotes.h"

#include "latex/rules/paste.h"
#include "latex/scanner/languages.h"
#include "latex/scanner/lexical.h"
#include "support/ascii.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>
#include <array>
#include <vector>

namespace quorbin::latex::rules::quotes {
namespace {

constexpr std::string_view opening = "``";
constexpr std::string_view closing = "''";

constexpr std::array<std::string_view, 10> language_commands{
    "usepackage",      "RequirePackage",  "documentclass",    "babelprovide",       "selectlanguage",
    "foreignlanguage", "setmainlanguage", "setotherlanguage", "setdefaultlanguage", "begin",
};

/// Whether the end of `before` lies in typewriter text.
bool in_typewriter(std::string_view before) {
    std::vector<bool> groups;
    bool pending = false;
    bool rest = false;
    for (std::size_t at = 0; at < before.size();) {
        const char c = before[at];
        if (ascii::is_space(c)) {
            ++at;
        } else if (c == '%') {
            at = line_end(before, at);
            pending = false;
        } else if (c == '\\') {
            if (at + 1 < before.size() && !ascii::is_alpha(before[at + 1])) {
                at += 2;
                pending = false;
                continue;
            }
            std::size_t end = at + 1;
            while (end < before.size() && ascii::is_alpha(before[end]))
                ++end;
            const std::string_view name = before.substr(at + 1, end - at - 1);
            at = end;
            if (name == "texttt") {
                pending = true;
            } else if (name == "tt" || name == "ttfamily") {
                if (groups.empty())
                    rest = true;
                else
                    groups.back() = true;
            } else if (name == "begingroup") {
                groups.push_back(false);
            } else if (name == "endgroup") {
                if (!groups.empty())
                    groups.pop_back();
            } else {
                pending = false;
            }
        } else if (c == '{') {
            groups.push_back(pending);
            pending = false;
            ++at;
        } else if (c == '}') {
            if (!groups.empty())
                groups.pop_back();
            ++at;
        } else {
            pending = false;
            ++at;
        }
    }
    return rest || std::ranges::find(groups, true) != groups.end();
}

}  // namespace

bool has_shorthand_language(std::string_view text) {
    // The text is read in place, skipping each comment (from the first `%` of a line to its end): a copy of
    // it without them cost a whole document's bytes at each `"` typed in a book.
    const auto past_comment = [&](std::size_t at) { return text[at] == '%' ? line_end(text, at) : at; };
    const auto names_language = [&](std::string_view argument) {
        for (std::size_t start = 0; start <= argument.size();) {
            const std::size_t end = line_end(argument, start);
            const std::string_view line = argument.substr(start, end - start);
            if (names_shorthand_language(line.substr(0, std::min(line.find('%'), line.size()))))
                return true;
            if (end == argument.size())
                break;
            start = end + 1;
        }
        return false;
    };
    const auto names_one = [&](std::size_t at) {
        std::size_t end = at + 1;
        while (end < text.size() && ascii::is_alpha(text[end]))
            ++end;
        const std::string_view name = text.substr(at + 1, end - at - 1);
        if (std::ranges::find(language_commands, name) == language_commands.end())
            return false;
        std::vector<std::string_view> arguments;
        std::size_t p = end;
        const auto skip_spaces = [&] {
            while (p < text.size() && (ascii::is_space(text[p]) || text[p] == '%'))
                p = ascii::is_space(text[p]) ? p + 1 : past_comment(p);
        };
        skip_spaces();
        while (p < text.size() && (text[p] == '[' || text[p] == '{')) {
            const char open = text[p];
            int braces = open == '{' ? 1 : 0;
            std::size_t q = p + 1;
            bool closed = false;
            for (; q < text.size(); ++q) {
                q = past_comment(q);
                if (q == text.size())
                    break;
                if (text[q] == '{') {
                    ++braces;
                } else if (text[q] == '}') {
                    if (--braces == 0 && open == '{') {
                        closed = true;
                        break;
                    }
                } else if (text[q] == ']' && open == '[' && braces == 0) {
                    closed = true;
                    break;
                }
            }
            if (!closed)
                break;
            arguments.push_back(text.substr(p + 1, q - p - 1));
            p = q + 1;
            skip_spaces();
        }
        if (name == "begin") {
            if (arguments.empty())
                return false;
            std::string_view environment = arguments.front();
            if (environment.ends_with('*'))
                environment.remove_suffix(1);
            if (environment != "otherlanguage")
                return false;
            arguments.erase(arguments.begin());
        }
        return std::ranges::any_of(arguments, names_language);
    };
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = line_end(text, start);
        const std::string_view line = text.substr(start, end - start);
        const std::string_view content = line.substr(0, std::min(line.find('%'), line.size()));
        for (std::size_t at = content.find('\\'); at != std::string_view::npos;
             at = content.find('\\', at + 1)) {
            if (names_one(start + at))
                return true;
        }
        if (end == text.size())
            break;
        start = end + 1;
    }
    return false;
}

namespace {

/// `has_shorthand_language` of the projection's text. A language is set by a command that names it, so the
/// text is read only where a chunk holds the name. A chunk holds whole lines, and a command read from it
/// alone has the same arguments as in the whole text but for those that run on past its end: one that names
/// the language there names it in the whole text. Only when none does is the whole text read, for commands
/// whose arguments run into such a chunk from before it or out of it.
bool shorthand_language_in_use(const projection::Projection& projection) {
    const auto chunks = projection.shorthand_language_chunks();
    if (chunks.empty())
        return false;
    if (std::ranges::any_of(
            chunks, [&](std::size_t chunk) { return has_shorthand_language(projection.text(chunk)); }))
        return true;
    return has_shorthand_language(projection.source());
}

}  // namespace

std::optional<std::string_view> curly(const projection::Projection& projection, Range selection,
                                      std::string_view text) {
    if (text != "\"" || projection.chunks().empty() || paste::takes_source(projection, selection))
        return std::nullopt;
    const std::size_t p = std::min(selection.start, projection.size());
    const std::size_t chunk = projection.chunk_at(projection::At{p});
    const std::size_t chunk_start = projection.chunks()[chunk].start().value();
    const std::string_view before = projection.text(chunk).substr(0, p - std::min(chunk_start, p));

    if (is_escaped_at(before, before.size()))
        return std::nullopt;
    std::size_t dollars = 0;
    for (std::size_t at = 0; at < before.size(); ++at) {
        if (before[at] == '\\') {
            ++at;
            continue;
        }
        if (before[at] == '$')
            ++dollars;
    }
    if (dollars % 2 == 1 || in_typewriter(before) || shorthand_language_in_use(projection))
        return std::nullopt;
    if (before.empty())
        return opening;
    const auto last = utf8::last_char(before);
    if (last && (unicode::is_whitespace(*last) || std::u32string_view(U"([{`~-").contains(*last)))
        return opening;
    return closing;
}

}  // namespace quorbin::latex::rules::quotes
