#include "latex/rules/paste.h"

#include "latex/rules/balance.h"
#include "latex/rules/commands.h"
#include "latex/rules/verb.h"
#include "latex/scanner/in_source.h"
#include "latex/scanner/lexical.h"
#include "support/ascii.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>

namespace quorbin::latex::rules::paste {
namespace {

using projection::ConstructRole;
using projection::Local;

bool alphanumeric(std::optional<char32_t> c) {
    return c && unicode::is_alphanumeric(*c);
}

/// What entering text inside `occurrence`, strictly, decides; nothing when it decides nothing.
std::optional<bool> decided_by(const projection::Occurrence& occurrence, std::string_view chunk, Local from,
                               Local to) {
    if (!occurrence.construct)
        return std::nullopt;
    const auto inside_body = [&] {
        return occurrence.group && occurrence.group->start <= from && to <= occurrence.group->end;
    };
    switch (occurrence.construct->role) {
    case ConstructRole::Glyph:
        // After the backslash of a control space, typing goes on as after a lone backslash.
        return occurrence.construct->key.name != " ";
    case ConstructRole::Verb:
    case ConstructRole::Chip:
    case ConstructRole::Ligature:
    case ConstructRole::TextMacro:
    case ConstructRole::InlineMath:
    case ConstructRole::DisplayMath:
    case ConstructRole::Diagram:
    case ConstructRole::Chemistry:
    case ConstructRole::Verbatim: return true;
    case ConstructRole::Link:
        if (chunk.substr(occurrence.start.value()).starts_with("\\url"))
            return true;
        return !inside_body();
    case ConstructRole::TextStyle:
    case ConstructRole::Color:
    case ConstructRole::Heading:
    case ConstructRole::Note:
    case ConstructRole::Keywords: return !inside_body();
    default: return std::nullopt;
    }
}

/// The lines trimmed, blank ones dropped, joined by spaces; a line with a comment ends with a line feed when
/// `comments` is set.
std::string joined_lines(std::string_view text, bool comments) {
    std::string result;
    bool after_comment = false;
    for (const auto piece : split(text, '\n')) {
        const std::string_view line = trim(piece);
        if (line.empty())
            continue;
        if (!result.empty())
            result += after_comment ? '\n' : ' ';
        result += line;
        after_comment = false;
        if (comments)
            for (std::size_t at = 0; at < line.size(); ++at)
                if (line[at] == '%' && !is_escaped_at(line, at))
                    after_comment = true;
    }
    return result;
}

/// Prose with the characters special to TeX escaped, except in its own formulas.
std::string escaped_except_signs(std::string_view text) {
    std::vector<Range> kept;
    for (const Range span : math_spans(text)) {
        const std::string_view piece = text.substr(span.start, span.size());
        if ((piece.starts_with("$$") && piece.ends_with("$$") && piece.size() >= 4) ||
            (!piece.starts_with("$$") && piece.size() >= 2 && piece.ends_with('$')))
            kept.push_back(span);
    }
    const auto in_math = [&](std::size_t at) {
        return std::ranges::any_of(kept, [&](Range span) { return span.contains(at); });
    };
    bool superscript = false;
    for (std::size_t at = 0; at + 1 < text.size(); ++at)
        if (text[at] == '^' && !in_math(at) &&
            (text[at + 1] == '{' || ascii::is_alpha(text[at + 1]) || ascii::is_digit(text[at + 1])))
            superscript = true;
    std::string result;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const bool math = in_math(at);
        switch (c) {
        case '%': result += "\\%"; break;
        case '#':
        case '$':
        case '&':
            if (math)
                result += c;
            else
                (result += '\\') += c;
            break;
        case '\\': result += math ? "\\" : "\\textbackslash{}"; break;
        case '^':
        case '_':
        case '{':
        case '}':
            if (math || superscript)
                result += c;
            else if (c == '^')
                result += "\\textasciicircum{}";
            else
                (result += '\\') += c;
            break;
        case '~': result += is_tie(text, at) || math ? "~" : "\\textasciitilde{}"; break;
        default: result += c;
        }
    }
    return result;
}

}  // namespace

bool takes_source(const projection::Projection& projection, Range selection) {
    if (projection.chunks().empty())
        return false;
    if (verb::in_verb(projection, selection))
        return true;
    const std::string_view source = projection.source();
    const std::size_t chunk = projection.chunk_at(projection::At{selection.start});
    const std::size_t base = projection.chunks()[chunk].start().value();
    if (selection.start >= base && in_source(source.substr(base, selection.start - base)))
        return true;
    if (const auto shown = projection.to_leaf(projection.stop(projection::At{selection.start}, true), true)) {
        const auto* leaf = projection.leaf(shown->leaf);
        if (leaf && (leaf->is<projection::leaf_role::Picture>() || leaf->is<projection::leaf_role::Source>()))
            return true;
    }
    if (projection.chunk_at(projection::At{selection.end}) != chunk || selection.start < base)
        return false;
    const auto view = projection.view(chunk);
    const auto from = static_cast<Local>(selection.start - base);
    const auto to = static_cast<Local>(selection.end - base);
    const std::string_view text = projection.chunks()[chunk].span.text(source);
    for (const auto& occurrence : view->constructs) {
        if (occurrence.start < from && to < occurrence.end)
            if (const auto decided = decided_by(occurrence, text, from, to); decided && *decided)
                return true;
    }
    return false;
}

std::vector<Range> math_spans(std::string_view text) {
    std::vector<Range> spans;
    std::optional<std::size_t> open;
    const auto opens_inline = [&](std::size_t at) {
        return at + 1 >= text.size() || !ascii::is_whitespace(text[at + 1]);
    };
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '$' || is_escaped_at(text, at))
            continue;
        if (!open) {
            if (text.substr(at).starts_with("$$") &&
                !(at + 2 < text.size() && ascii::is_digit(text[at + 2]))) {
                const std::size_t close = text.find("$$", at + 2);
                const std::size_t end = close == std::string_view::npos ? text.size() : close + 2;
                spans.push_back({at, end});
                at = end - 1;
                continue;
            }
            if (opens_inline(at))
                open = at;
            continue;
        }
        const bool after_space = ascii::is_whitespace(text[at - 1]);
        const bool before_digit = at + 1 < text.size() && ascii::is_digit(text[at + 1]);
        if (!after_space && !before_digit) {
            spans.push_back({*open, at + 1});
            open.reset();
        } else {
            open.reset();
            if (opens_inline(at))
                open = at;
        }
    }
    return spans;
}

bool is_tie(std::string_view text, std::size_t at) {
    if (at == 0 || at >= text.size() || text[at] != '~' || at + 1 >= text.size())
        return false;
    const bool left_ok = text[at - 1] == '.' || alphanumeric(utf8::char_before(text, at));
    const char next = text[at + 1];
    return left_ok && (next == '(' || next == '\\' || alphanumeric(utf8::char_at(text, at + 1)));
}

bool has_control_sequence(std::string_view text) {
    for (std::size_t at = 0; at + 1 < text.size(); ++at)
        if (text[at] == '\\' && (ascii::is_alpha(text[at + 1]) || ascii::is_punctuation(text[at + 1])))
            return true;
    return false;
}

bool is_latex(std::string_view text) {
    if (has_control_sequence(text))
        return true;
    for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        if (text[at] == '^' &&
            (text[at + 1] == '{' || ascii::is_alpha(text[at + 1]) || ascii::is_digit(text[at + 1])))
            return true;
    }
    if (!math_spans(text).empty())
        return true;
    for (std::size_t at = 0; at < text.size(); ++at)
        if (is_tie(text, at))
            return true;
    return false;
}

Edit pasted_text(const projection::Projection& projection, Range selection, std::string_view pasted,
                 bool latex) {
    std::string text = replace_all(pasted, "\r\n", "\n");
    std::ranges::replace(text, '\r', '\n');
    if (takes_source(projection, selection))
        return balance::replace_balanced(projection, selection.start, selection.end, text);
    const bool one_line = balance::commands::block_refusal(projection, selection).has_value();
    if (latex || has_control_sequence(text)) {
        if (one_line)
            text = joined_lines(text, true);
    } else {
        if (one_line && text.contains('\n'))
            text = joined_lines(text, false);
        text = escaped_except_signs(text);
    }
    return balance::replace_balanced(projection, selection.start, selection.end, text);
}

}  // namespace quorbin::latex::rules::paste
