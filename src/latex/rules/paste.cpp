#include "latex/rules/paste.h"

#include "latex/projection/link.h"
#include "latex/rules/balance.h"
#include "latex/rules/commands.h"
#include "latex/rules/keys.h"
#include "latex/rules/verb.h"
#include "latex/scanner/in_source.h"
#include "latex/scanner/lexical.h"
#include "support/ascii.h"
#include "support/function_ref.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <fmt/format.h>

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
        if (projection::is_url(occurrence, chunk))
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

/// Whether `line` holds a `%` that TeX takes for the start of a comment.
bool holds_comment(std::string_view line) {
    for (std::size_t at = 0; at < line.size(); ++at)
        if (line[at] == '%' && !is_escaped_at(line, at))
            return true;
    return false;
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
        after_comment = comments && holds_comment(line);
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

/// The text of the chunk that holds `at`, from the chunk's start up to `at`.
std::string_view chunk_before(const projection::Projection& projection, std::size_t at) {
    const std::size_t chunk = projection.chunk_at(projection::At{at});
    const std::size_t base = projection.chunks()[chunk].start().value();
    return at < base ? std::string_view() : projection.text(chunk).substr(0, at - base);
}

}  // namespace

bool takes_source(const projection::Projection& projection, Range selection) {
    if (projection.chunks().empty())
        return false;
    if (verb::in_verb(projection, selection))
        return true;
    const std::size_t chunk = projection.chunk_at(projection::At{selection.start});
    const std::size_t base = projection.chunks()[chunk].start().value();
    const std::string_view text = projection.text(chunk);
    if (in_source(chunk_before(projection, selection.start)))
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

namespace {

/// The length of the start of `text` that is `fed` long once each "\r\n" in it is a line feed.
std::size_t with_returns(std::string_view text, std::size_t fed) {
    std::size_t at = 0;
    for (std::size_t counted = 0; counted < fed && at < text.size(); ++counted)
        at += text.substr(at).starts_with("\r\n") ? 2 : 1;
    return at;
}

/// How much of `opening`, counted with its line breaks as line feeds, `holds` accepts: the longest start of
/// it that keeps at least its text without the white space at its end, as the pasted fragment has it. None
/// when not even that is held.
std::optional<std::size_t> held_opening(std::string_view opening, FunctionRef<bool(std::string_view)> holds) {
    const std::string fed = replace_all(opening, "\r\n", "\n");
    const std::string_view start = fed;
    const std::size_t least = trim_end(start, " \t\n").size();
    for (std::size_t taken = start.size(); taken >= least; --taken) {
        if (holds(start.substr(0, taken)))
            return taken;
        if (taken == 0)
            break;
    }
    return std::nullopt;
}

/// A fragment that opens an environment and closes it at its end, pasted where the same opening follows
/// after white space only, as a cut from before the environment into it leaves the text: the fragment goes on
/// into that environment, without its closing and the opening, so that a cut pasted back gives one list or
/// theorem again rather than two.
std::optional<Edit> rejoined(const projection::Projection& projection, Range selection,
                             std::string_view text) {
    const std::string_view closed = trim_end(text, " \t\n");
    const std::size_t end_at = closed.rfind("\\end{");
    if (end_at == std::string_view::npos || !closed.ends_with('}'))
        return std::nullopt;
    const std::string_view name = closed.substr(end_at + 5, closed.size() - end_at - 6);
    if (name.empty() || name.contains('}'))
        return std::nullopt;
    const std::string_view source = projection.source();
    std::size_t at = selection.end;
    while (at < source.size() && ascii::is_whitespace(source[at]))
        ++at;
    const auto opening = balance::opening_at(projection, at);
    const std::string begin = fmt::format("\\begin{{{}}}", name);
    if (!opening || !opening->starts_with(begin))
        return std::nullopt;
    // The opening as the fragment holds it, with line feeds for line breaks: the white space that the
    // source has after it may be the text's.
    const std::string_view opened = closed.substr(0, end_at);
    const std::optional<std::size_t> fed =
        held_opening(*opening, [&](std::string_view start) { return opened.contains(start); });
    if (!fed)
        return std::nullopt;
    const std::size_t taken = with_returns(*opening, *fed);
    // Without the line break put before the closing; blanks before it are the text's own.
    std::string_view kept = opened;
    if (kept.ends_with('\n'))
        kept.remove_suffix(kept.ends_with("\r\n") ? 2 : 1);
    Edit edit = balance::replace_balanced(projection, selection.start, selection.end, kept);
    if (edit.text != kept)
        return std::nullopt;
    // A line break that the cut put after the opening goes too, where the blank after it parts the words.
    std::size_t end = at + taken;
    const std::size_t after_break = end < source.size() && source[end] == '\r' ? end + 1 : end;
    if (after_break + 1 < source.size() && source[after_break] == '\n' &&
        ascii::is_blank(source[after_break + 1]))
        end = after_break + 1;
    edit.range.end = end;
    return edit;
}

/// The same at the other end: a fragment that reopens an environment at its start, pasted where the same
/// environment closed just before, after white space only, as a cut from inside it past its end leaves the
/// text.
std::optional<Edit> reopened(const projection::Projection& projection, Range selection,
                             std::string_view text) {
    if (!text.starts_with("\\begin{") || projection.chunks().empty())
        return std::nullopt;
    const std::size_t brace = text.find('}');
    const std::string_view name = text.substr(7, brace == std::string_view::npos ? 0 : brace - 7);
    if (name.empty())
        return std::nullopt;
    const std::string_view source = projection.source();
    std::size_t at = selection.start;
    while (at > 0 && ascii::is_whitespace(source[at - 1]))
        --at;
    const std::string end = fmt::format("\\end{{{}}}", name);
    if (!source.substr(0, at).ends_with(end))
        return std::nullopt;
    // The environment that closes there, and its opening.
    const std::size_t chunk = projection.chunk_at(projection::At{at - 1});
    const std::size_t base = projection.chunks()[chunk].start().value();
    std::optional<std::string_view> opening;
    for (const auto& occurrence : projection.view(chunk)->constructs)
        if (base + occurrence.end.value() == at)
            if (const auto found = balance::opening_at(projection, base + occurrence.start.value());
                found && found->starts_with(text.substr(0, brace + 1)))
                opening = found;
    if (!opening)
        return std::nullopt;
    // The pasted text has its line breaks as line feeds.
    const std::optional<std::size_t> taken =
        held_opening(*opening, [&](std::string_view start) { return text.starts_with(start); });
    if (!taken)
        return std::nullopt;
    const std::string_view rest = text.substr(*taken);
    Edit edit = balance::replace_balanced(projection, selection.start, selection.end, rest);
    if (edit.text != rest)
        return std::nullopt;
    // The closing goes with the line break the cut put before it.
    std::size_t start = at - end.size();
    if (start > 0 && source[start - 1] == '\n')
        start -= start > 1 && source[start - 2] == '\r' ? 2 : 1;
    edit.range.start = start;
    edit.selection = Range::at(start + rest.size());
    return edit;
}

/// Whether the text goes into a table cell, where `%` is written escaped: it would comment out the rest of
/// the row, `&` and `\\` with it, and is no comment there to end.
bool in_cell(const projection::Projection& projection, Range selection) {
    return keys::in_table_cell(projection, selection.start) && keys::in_table_cell(projection, selection.end);
}

/// Whether `%` at the selection starts a comment, as it does in prose and formulas but not in a comment, a
/// verbatim text or an address, which take it as it stands.
bool reads_comment_at(const projection::Projection& projection, Range selection) {
    return projection.chunks().empty() || (!verb::in_verb(projection, selection) &&
                                           reads_comment_after(chunk_before(projection, selection.start)));
}

/// Whether a comment that ends `text`, put in place of the selection, would take in the rest of the
/// selection's line: the words of a list item, the closing `$` of a formula, a heading's closing brace. A `%`
/// in an address or a `\verb` is no comment, and a line break after it would only part the text from what
/// follows.
bool comment_takes_rest(const projection::Projection& projection, Range selection, std::string_view text) {
    if (!ends_in_comment(text) || in_cell(projection, selection))
        return false;
    const std::string_view source = projection.source();
    return !is_blank(source.substr(selection.end, line_end(source, selection.end) - selection.end)) &&
           reads_comment_at(projection, selection);
}

}  // namespace

Edit pasted_text(const projection::Projection& projection, Range selection, std::string_view pasted,
                 bool latex) {
    std::string text = replace_all(pasted, "\r\n", "\n");
    std::ranges::replace(text, '\r', '\n');
    const bool latex_text = latex || has_control_sequence(text);
    const bool one_line = balance::commands::block_refusal(projection, selection).has_value();
    // A cut pasted back where it was goes on into the environment it cut, also where the caret, standing at
    // that environment's opening after a cut from a line's start, shows the environment as its source.
    if (latex_text && !one_line) {
        if (auto edit = rejoined(projection, selection, text))
            return *std::move(edit);
        if (auto reopening = reopened(projection, selection, text))
            return *std::move(reopening);
    }
    // A comment at the end of LaTeX ends there: what follows it on the line where it goes, as the words of a
    // list item that a copied line goes into or the rest of a formula, would otherwise become part of it and
    // vanish from the document.
    if (takes_source(projection, selection)) {
        if (comment_takes_rest(projection, selection, text))
            text += '\n';
        return balance::replace_balanced(projection, selection.start, selection.end, text);
    }
    if (latex_text) {
        if (one_line)
            text = joined_lines(text, !in_cell(projection, selection));
        if (comment_takes_rest(projection, selection, text))
            text += '\n';
    } else {
        if (one_line && text.contains('\n'))
            text = joined_lines(text, false);
        text = escaped_except_signs(text);
    }
    return balance::replace_balanced(projection, selection.start, selection.end, text);
}

}  // namespace quorbin::latex::rules::paste
