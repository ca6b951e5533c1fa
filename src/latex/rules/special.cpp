#include "latex/rules/special.h"

#include "latex/rules/keys.h"
#include "latex/rules/paste.h"
#include "latex/scanner/lexical.h"
#include "latex/scanner/math_regions.h"
#include "latex/scanner/scanner.h"
#include "support/ascii.h"
#include "support/strings.h"

#include <algorithm>

namespace quorbin::latex::rules::special {
namespace {

bool blank(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

bool in_math(const MathReader::State& state) {
    return state.open || state.environments > 0;
}

/// How much of `text`, typed at the end of `before`, goes into a formula that `before` leaves open, as
/// `$q` does while the user types the formula: up to and with what closes it, or all of it. Nothing when
/// `before` leaves no formula open.
std::size_t in_open_formula(std::string_view before, std::string_view text) {
    const std::string joined = std::string(before) + std::string(text);
    MathReader reader;
    bool open = false;
    for (const Token& token : scan(joined)) {
        if (!open && token.span.end > before.size()) {
            if (!in_math(reader.state()))
                return 0;
            open = true;
        }
        reader.read(token, joined);
        if (open && !in_math(reader.state()))
            return std::max<std::size_t>(token.span.end, before.size()) - before.size();
    }
    return open || in_math(reader.state()) ? text.size() : 0;
}

/// The source of the selection's chunk before its start.
std::string_view before_in_chunk(const projection::Projection& projection, std::size_t start) {
    if (projection.chunks().empty())
        return {};
    const std::size_t chunk = projection.chunk_at(projection::At{start});
    const std::size_t base = projection.chunks()[chunk].start().value();
    return start < base ? std::string_view{} : projection.text(chunk).substr(0, start - base);
}

/// Whether the selection lies inside an inline formula of its chunk as the chunk shows it.
bool in_inline_formula(const projection::Projection& projection, Range selection) {
    if (projection.chunks().empty())
        return false;
    const std::size_t chunk = projection.chunk_at(projection::At{selection.start});
    const auto& entry = projection.chunks()[chunk];
    const std::size_t base = entry.start().value();
    if (selection.start < base || projection.chunk_at(projection::At{selection.end}) != chunk ||
        projection.raw_chunk() == entry.id)
        return false;
    const auto from = selection.start - base;
    const auto to = selection.end - base;
    return std::ranges::any_of(
        projection.view(chunk)->constructs, [&](const projection::Occurrence& occurrence) {
            return occurrence.construct &&
                   occurrence.construct->role == projection::ConstructRole::InlineMath &&
                   occurrence.start.value() < from && to < occurrence.end.value();
        });
}

}  // namespace

std::optional<std::string> in_prose(const projection::Projection& projection, Range selection,
                                    std::string_view text) {
    if (text.find_first_of("#%&^_") == std::string_view::npos)
        return std::nullopt;
    if (paste::has_control_sequence(text))
        return std::nullopt;
    if (keys::in_table_cell(projection, selection.start) || keys::in_table_cell(projection, selection.end))
        return std::nullopt;
    if (paste::takes_source(projection, selection)) {
        // A percent sign typed into a formula would hide the rest of its line from TeX, and the formula's
        // closing dollar with it: it goes in as the sign, as in a formula still being typed. After a
        // backslash it is the sign already.
        if (text == "%" && in_inline_formula(projection, selection)) {
            const std::string_view before = before_in_chunk(projection, selection.start);
            if (!is_escaped_at(before, before.size()))
                return "\\%";
        }
        return std::nullopt;
    }

    // What is typed is read against the lines it goes on, which the chunks around them hold. Offsets into
    // `lines` are the text's less the excerpt's base.
    const auto near = projection.excerpt(projection::At{selection.start}, projection::At{selection.end});
    const std::string_view lines = near.text();
    const std::size_t start = selection.start - near.base();
    const std::size_t end = selection.end - near.base();
    const std::size_t from = line_start(lines, start);
    const std::size_t to = line_end(lines, end);
    bool line_start_state = blank(lines.substr(from, start - from)) && blank(lines.substr(end, to - end));

    // What goes into a formula left open before the selection is math, as is what lies in the text's own
    // formulas after it.
    const std::size_t formula = in_open_formula(before_in_chunk(projection, selection.start), text);
    auto spans = paste::math_spans(text.substr(formula));
    for (Range& span : spans)
        span = {span.start + formula, span.end + formula};
    // A percent sign in the formula left open is the sign, also at a line's start, not a comment that would
    // hide what closes it; in the text's own formulas it is as the text has it.
    const auto in_math = [&](std::size_t at) {
        return (at < formula && text[at] != '%') ||
               std::ranges::any_of(spans, [&](Range span) { return span.contains(at); });
    };
    std::string result;
    bool escaped = is_escaped_at(lines.substr(from), start - from);
    bool comment = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const bool was_escaped = escaped;
        escaped = c == '\\' && !was_escaped;
        if (c == '\n') {
            comment = false;
            line_start_state = true;
            result += c;
            continue;
        }
        const bool at_line_start = line_start_state;
        if (c != ' ' && c != '\t' && c != '\r')
            line_start_state = false;
        if (was_escaped || comment || in_math(at)) {
            result += c;
            continue;
        }
        switch (c) {
        case '#': result += "\\#"; break;
        case '&': result += "\\&"; break;
        case '_': result += "\\_"; break;
        case '^': result += "\\textasciicircum{}"; break;
        case '%':
            if (at_line_start && at >= formula) {
                comment = true;
                result += c;
            } else {
                result += "\\%";
            }
            break;
        default: result += c;
        }
    }
    if (result == text)
        return std::nullopt;
    return result;
}

std::optional<Edit> keep_space_after_control_word(const projection::Projection& projection,
                                                  const Edit& edit) {
    if (edit.text.empty() || (edit.text.front() != ' ' && edit.text.front() != '\t') ||
        projection.chunks().empty())
        return std::nullopt;
    const std::size_t start = edit.range.start;
    const std::size_t chunk = projection.chunk_at(projection::At{start});
    const std::size_t base = projection.chunks()[chunk].start().value();
    if (start < base)
        return std::nullopt;
    const auto local = static_cast<projection::Local>(start - base);
    const auto view = projection.view(chunk);
    const auto spot =
        std::ranges::find_if(view->printed, [&](projection::LocalRange r) { return r.end == local; });
    if (spot == view->printed.end())
        return std::nullopt;
    const std::size_t word_end = base + spot->start.value();
    std::string text = "{}";
    if (word_end == start) {
        text += edit.text;
    } else {
        text += projection.text(chunk).substr(spot->start.value(), start - word_end);
        text += std::string_view(edit.text).substr(1);
    }
    const std::ptrdiff_t growth = static_cast<std::ptrdiff_t>(text.size()) -
                                  static_cast<std::ptrdiff_t>(edit.text.size()) -
                                  static_cast<std::ptrdiff_t>(start - word_end);
    const auto moved = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) + growth);
    };
    return Edit{std::move(text),
                {word_end, edit.range.end},
                {moved(edit.selection.start), moved(edit.selection.end)}};
}

bool ends_control_word(std::string_view source, std::size_t at) {
    std::size_t name = at;
    while (name > 0 && ascii::is_alpha(source[name - 1]))
        --name;
    return name < at && name > 0 && source[name - 1] == '\\' && !is_escaped_at(source, name - 1);
}

bool continues_name(char c) {
    return ascii::is_alpha(c) || static_cast<unsigned char>(c) >= 0x80;
}

std::optional<Edit> apart_from_control_word(const projection::Projection& projection, const Edit& edit) {
    if (edit.text.empty() || !continues_name(edit.text.front()) || edit.range.start == 0 ||
        edit.range.start > projection.size())
        return std::nullopt;
    const auto near = projection.excerpt(projection::At{edit.range.start}, projection::At{edit.range.end});
    const std::string_view source = near.text();
    const std::size_t start = edit.range.start - near.base();
    const std::size_t end = edit.range.end - near.base();
    // A letter before one of the name's own goes into the name, as the user who puts it there means.
    if (!ends_control_word(source, start) || (end < source.size() && ascii::is_alpha(source[end])) ||
        paste::takes_source(projection, Range::at(edit.range.start)))
        return std::nullopt;
    Edit apart = edit;
    apart.text.insert(0, " ");
    const auto moved = [&](std::size_t at) { return at > edit.range.start ? at + 1 : at; };
    apart.selection = {moved(edit.selection.start), moved(edit.selection.end)};
    return apart;
}

}  // namespace quorbin::latex::rules::special
