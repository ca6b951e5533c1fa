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

bool after_command(std::string_view source, std::size_t at) {
    at = std::min(at, source.size());
    while (at > 0 && source[at - 1] == ']') {
        const std::size_t open = source.rfind('[', at - 1);
        if (open == std::string_view::npos)
            return false;
        at = open;
    }
    if (at > 0 && source[at - 1] == '*')
        --at;
    const std::size_t letters_end = at;
    while (at > 0 && ascii::is_alpha(source[at - 1]))
        --at;
    if (at == letters_end || at == 0 || source[at - 1] != '\\')
        return false;
    return is_escaped_at(source, at);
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
    if (at < base)
        return false;
    const auto local = at - base;
    for (const auto& occurrence : projection.view(chunk)->constructs) {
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
        return after_command(projection.source(), caret) && !paste::takes_source(projection, selection);
    if (text == "}") {
        const std::size_t chunk = projection.chunk_at(projection::At{caret});
        const std::size_t base = projection.chunks()[chunk].start().value();
        const std::string_view own = projection.text(chunk);
        return caret >= base && caret - base < own.size() && own[caret - base] == '}' &&
               !in_math_or_verbatim(projection, caret) && projection::open_groups(own) == 0;
    }
    return false;
}

std::optional<Edit> empty_argument(const projection::Projection& projection, std::size_t caret) {
    if (caret == 0 || caret >= projection.size() || projection.chunks().empty())
        return std::nullopt;
    // The two braces are in the chunks around the caret.
    const auto near = projection.excerpt(projection::At{caret});
    if (near.text()[caret - near.base() - 1] != '{' || near.text()[caret - near.base()] != '}')
        return std::nullopt;
    const std::string_view source = projection.source();
    if (!after_command(source, caret - 1) || !paste::takes_source(projection, Range::at(caret)) ||
        in_math_or_verbatim(projection, caret - 1))
        return std::nullopt;
    return insert(caret - 1, caret + 1, "");
}

}  // namespace quorbin::latex::rules::brace
