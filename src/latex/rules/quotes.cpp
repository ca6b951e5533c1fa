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
    return read_language_commands(text).name_shorthand_language;
}

namespace {

/// `has_shorthand_language` of the projection's text. A language is set by a command that names it, so
/// only the chunks that hold such a name are read, each alone: a chunk holds whole lines, and a command read
/// from it alone reads the same arguments as in the whole text unless it reads on to the chunk's end. The
/// few chunks with a command that does are read again with the chunks after them, as many as its arguments
/// take.
bool shorthand_language_in_use(const projection::Projection& projection) {
    const auto chunks = projection.shorthand_language_chunks();
    if (chunks.empty())
        return false;
    if (std::ranges::any_of(
            chunks, [&](std::size_t chunk) { return has_shorthand_language(projection.text(chunk)); }))
        return true;
    const auto all = projection.chunks();
    for (const std::size_t chunk : projection.language_commands_reading_on()) {
        const projection::At start = all[chunk].start();
        const std::size_t size = all[chunk].span.size();
        for (std::size_t after = 1;; after *= 2) {
            const std::size_t last = std::min(chunk + after, all.size() - 1);
            const auto near = projection.excerpt(start, all[last].start(), 0);
            const auto read = read_language_commands(near.text(), 0, size);
            if (read.name_shorthand_language)
                return true;
            if (!read.read_to_end || last == all.size() - 1)
                break;
        }
    }
    return false;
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
