/*
 * Decides what a brace key or a Backspace does next to a command name, and whether a position lies
 * in a formula or verbatim text. The decisions rest on a backward scan from the caret over
 * bracketed arguments, a star and letters to a backslash. That scan runs on an excerpt around the
 * caret first, and on the whole source when the excerpt cannot settle it. Carets are offsets in
 * the document, while a chunk's constructs are relative to its start, so the checks subtract the
 * chunk's base. Without chunks the brace decisions decline.
 */
#include "latex/rules/brace.h"

#include "latex/projection/lexer.h"
#include "latex/rules/paste.h"
#include "latex/rules/verb.h"
#include "latex/scanner/lexical.h"
#include "support/ascii.h"

namespace quorbin::latex::rules::brace {
namespace {

using projection::ConstructRole;

}  // namespace

namespace {

/// Whether `at` follows a command name in `text`; none when that turns on bytes before `text`, where the `[`
/// of a bracketed argument that starts on an earlier line may stand. `from_start` tells that `text` starts
/// the document. Nothing else of a command crosses a line break, and `text` starts at a line's start.
std::optional<bool> follows_command(std::string_view text, std::size_t at, bool from_start) {
    at = std::min(at, text.size());
    // Arguments are stepped over from the last to the first. In \sqrt[3] with the caret at 8, the
    // search lands on the bracket at 5, and the letters then run back to 1.
    while (at > 0 && text[at - 1] == ']') {
        const std::size_t open = text.rfind('[', at - 1);
        if (open == std::string_view::npos)
            return from_start ? std::optional(false) : std::nullopt;
        at = open;
    }
    if (at > 0 && text[at - 1] == '*')
        --at;
    const std::size_t letters_end = at;
    while (at > 0 && ascii::is_alpha(text[at - 1]))
        --at;
    if (at == letters_end || at == 0 || text[at - 1] != '\\')
        return false;
    // In \\frac the two backslashes form a row break, so the letters after them are text and not a
    // command name.
    return is_escaped_at(text, at);
}

}  // namespace

bool after_command(std::string_view source, std::size_t at) {
    // With from_start set the scan gives an answer on every path, so the optional can be
    // dereferenced.
    return *follows_command(source, at, true);
}

bool after_command(const projection::Projection& projection, std::size_t at) {
    at = std::min(at, projection.size());
    if (projection.chunks().empty())
        return after_command(projection.source(), at);
    const auto near = projection.excerpt(projection::At{at});
    // An excerpt that starts at 0 has nothing before it, so a missing opening bracket is a final
    // no there and not a reason to read the whole source.
    if (const auto found = follows_command(near.text(), at - near.base(), near.base() == 0))
        return *found;
    return after_command(projection.source(), at);
}

std::string_view paragraph(const projection::Projection& projection, std::size_t at) {
    if (projection.chunks().empty())
        return {};
    return projection.text(projection.chunk_at(projection::At{at}));
}

bool in_math_or_verbatim(const projection::Projection& projection, std::size_t at) {
    if (projection.chunks().empty())
        return false;
    if (verb::in_verb(projection, Range::at(at)))
        return true;
    const std::size_t chunk = projection.chunk_at(projection::At{at});
    const std::size_t base = projection.chunks()[chunk].start().value();
    // A caret before the chunk's start would wrap in the subtraction below.
    if (at < base)
        return false;
    const auto local = at - base;
    for (const auto& occurrence : projection.view(chunk)->constructs) {
        // Both bounds are strict: for a formula $x$ at 0 to 3, carets 1 and 2 are inside, while 0
        // and 3 are not.
        if (!occurrence.construct || !(occurrence.start.value() < local && local < occurrence.end.value()))
            continue;
        switch (occurrence.construct->role) {
        case ConstructRole::Verb:
        case ConstructRole::InlineMath:
        case ConstructRole::DisplayMath:
        case ConstructRole::Diagram:
        case ConstructRole::Chemistry:
        case ConstructRole::Verbatim: return true;
        default: break;
        }
    }
    return false;
}

bool pairs_brace(const projection::Projection& projection, Range selection, std::string_view text) {
    if (text.size() != 1 || !selection.empty() || projection.chunks().empty())
        return false;
    const std::size_t caret = selection.start;
    if (text == "{")
        return after_command(projection, caret) && !paste::takes_source(projection, selection);
    if (text == "}") {
        const std::size_t chunk = projection.chunk_at(projection::At{caret});
        const std::size_t base = projection.chunks()[chunk].start().value();
        const std::string_view own = projection.text(chunk);
        // The brace is stepped over only while the chunk's groups balance. With one still open,
        // the typed brace is needed to close it, so the answer is no.
        return caret >= base && caret - base < own.size() && own[caret - base] == '}' &&
               !in_math_or_verbatim(projection, caret) && projection::open_groups(own) == 0;
    }
    return false;
}

std::optional<Edit> empty_argument(const projection::Projection& projection, std::size_t caret) {
    // The caret needs a byte on both sides, or the reads below would leave the text.
    if (caret == 0 || caret >= projection.size() || projection.chunks().empty())
        return std::nullopt;
    // The two braces are in the chunks around the caret.
    const auto near = projection.excerpt(projection::At{caret});
    if (near.text()[caret - near.base() - 1] != '{' || near.text()[caret - near.base()] != '}')
        return std::nullopt;
    if (!after_command(projection, caret - 1) || !paste::takes_source(projection, Range::at(caret)) ||
        in_math_or_verbatim(projection, caret - 1))
        return std::nullopt;
    // For \emph{} with the caret at 6 the edit removes 5 to 7, and the command name stays.
    return insert(caret - 1, caret + 1, "");
}

}  // namespace quorbin::latex::rules::brace
