/*
 * Judges whether a selection can be wrapped or edited as a unit without cutting through markup.
 * The selected text is tested first, for balance and for structure such as environments and blank
 * lines. Then both ends are placed against the constructs of the chunk: outside, in the markup, in
 * the content, or in an atom that cannot be entered. The ends must agree for a construct, down to
 * the same table cell or list item. The mode shifts some of these rules, so that ends may stand
 * inside a formula or cross the edge of a text style.
 */
#include "latex/rules/cut.h"

#include "latex/projection/table/body.h"
#include "latex/scanner/math_regions.h"
#include "latex/scanner/scanner.h"
#include "support/ascii.h"
#include "support/strings.h"

#include <algorithm>
#include <array>

namespace quorbin::latex::rules::cut {
namespace {

using projection::ConstructRole;
using Kind = Region::Kind;

// Commands whose braced argument can be worked in on its own. A brace after another command name,
// such as \label, opens a group that does not count as text.
constexpr std::array<std::string_view, 30> grouping{
    "frac",      "dfrac",  "tfrac",  "binom",  "sqrt",    "text",      "textrm",     "textit",
    "textbf",    "textsf", "texttt", "textup", "emph",    "mbox",      "hbox",       "mathrm",
    "mathit",    "mathbf", "mathsf", "mathtt", "mathcal", "mathbb",    "boldsymbol", "overline",
    "underline", "hat",    "bar",    "vec",    "tilde",   "widetilde",
};

/// Whether every group open at the end of `formula` is a text group.
bool in_text_groups(std::string_view formula) {
    struct Group {
        char close;
        bool text;
        std::string_view pending;
    };
    std::vector<Group> groups;
    // The last command name, kept while arguments may still follow it. Blanks and comments leave
    // it in place and ordinary characters drop it, so the brace in x^{2} is a bare group and
    // counts as text.
    std::string_view pending;
    for (std::size_t at = 0; at < formula.size();) {
        const char c = formula[at];
        if (ascii::is_blank_or_break(c)) {
            ++at;
        } else if (c == '%') {
            at = line_end(formula, at);
        } else if (c == '\\') {
            std::size_t end = at + 1;
            while (end < formula.size() && ascii::is_alpha(formula[end]))
                ++end;
            if (end > at + 1) {
                pending = formula.substr(at + 1, end - at - 1);
                at = end;
            } else if (at + 1 < formula.size() && formula[at + 1] == '\\') {
                // A row break can take a length in brackets, so it is recorded like a command
                // name: in \\[2pt] the bracket opens a group that is not text.
                pending = "\\";
                at += 2;
            } else {
                // The escaped character is skipped together with its backslash, so \{ opens no
                // group.
                pending = {};
                at += 2;
            }
        } else if (c == '[' && !pending.empty()) {
            // A bracketed argument is not text, whatever the command. A bracket with no command
            // before it, as in f[x], is an ordinary character.
            groups.push_back({']', false, pending});
            pending = {};
            ++at;
        } else if (c == '{') {
            const bool text = pending.empty() || std::ranges::find(grouping, pending) != grouping.end();
            groups.push_back({'}', text, pending});
            pending = {};
            ++at;
        } else if ((c == ']' || c == '}') && !groups.empty() && groups.back().close == c) {
            // Closing an argument brings the command name back for the next one. In \frac{a}{b}
            // the second brace is again judged by frac, although the letter inside the first had
            // dropped the name.
            pending = groups.back().pending;
            groups.pop_back();
            ++at;
        } else {
            pending = {};
            ++at;
        }
    }
    // One group that is not text, at whatever depth, makes the answer no. With no group open it is
    // yes.
    return std::ranges::all_of(groups, [](const Group& group) { return group.text; });
}

bool uncuttable(ConstructRole role) {
    switch (role) {
    case ConstructRole::Verb:
    case ConstructRole::Chip:
    case ConstructRole::InlineMath:
    case ConstructRole::DisplayMath:
    case ConstructRole::Diagram:
    case ConstructRole::Chemistry:
    case ConstructRole::Verbatim: return true;
    default: return false;
    }
}

}  // namespace

// Lexes line by line but returns offsets in the whole text: in "a\n\item" the second line starts
// at 2, and so does the command's token.
std::vector<projection::Token> tokens(std::string_view text) {
    std::vector<projection::Token> result;
    // A formula open at a line's end is open on the next, where `$$` may end it and begin another.
    projection::DollarState dollars;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = line_end(text, start);
        const std::string_view line = text.substr(start, end - start);
        projection::lex(
            line, 0,
            [&](const projection::Token& token) {
                projection::Token shifted = token;
                shifted.start += start;
                shifted.end += start;
                shifted.name =
                    token.name.empty()
                        ? token.name
                        : text.substr(start + static_cast<std::size_t>(token.name.data() - line.data()),
                                      token.name.size());
                result.push_back(shifted);
                return true;
            },
            dollars);
        if (end == text.size())
            break;
        start = end + 1;
    }
    return result;
}

// Finds what stands between the opening and closing commands of an environment. For
// \begin{center}, ab and \end{center} on three lines it gives 15 to 17: the opening takes 14
// bytes, its line break is skipped, and the break before the closing command is left out. There is
// none when the text does not open an environment or an argument stays unclosed.
std::optional<Range> body(std::string_view text) {
    if (!text.starts_with("\\begin"))
        return std::nullopt;
    const std::size_t last_end = text.rfind("\\end");
    // Taking the last closing command keeps those of nested environments inside the body. Without
    // one, the body runs to the end of the text.
    std::size_t end = last_end == std::string_view::npos ? text.size() : last_end;
    std::size_t back = end;
    while (back > 0 && (text[back - 1] == ' ' || text[back - 1] == '\t'))
        --back;
    if (back > 0 && text[back - 1] == '\n')
        end = back >= 2 && text[back - 2] == '\r' ? back - 2 : back - 1;
    else
        end = back;

    const auto all = tokens(text);
    int depth = 0;
    for (const auto& token : all) {
        // Depth 1 is the outer environment itself, so items of a nested list are passed over. A
        // list's body starts at its first item.
        if (token.kind == projection::TokenKind::Begin)
            ++depth;
        else if (token.kind == projection::TokenKind::End)
            --depth;
        else if (depth == 1 && token.kind == projection::TokenKind::Command && token.name == "item")
            return Range{token.start, std::max(end, token.start)};
    }

    std::size_t start = text.find('}');
    if (start == std::string_view::npos)
        return std::nullopt;
    ++start;
    while (start < text.size() && (text[start] == '[' || text[start] == '{')) {
        if (text[start] == '[') {
            const std::size_t close = text.find(']', start);
            if (close == std::string_view::npos)
                return std::nullopt;
            start = close + 1;
            continue;
        }
        // Braces are counted so that an inner pair does not end the argument: in {p{2cm}l} the
        // count goes 1, 2, 1, 0, and the argument closes at the last brace.
        int braces = 0;
        std::optional<std::size_t> close;
        for (const auto& token : all) {
            if (token.start < start)
                continue;
            if (token.kind == projection::TokenKind::Open)
                ++braces;
            else if (token.kind == projection::TokenKind::Close && --braces == 0) {
                close = token.end;
                break;
            }
        }
        if (!close)
            return std::nullopt;
        start = *close;
    }
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    if (text.substr(start).starts_with("\r\n"))
        start += 2;
    else if (start < text.size() && text[start] == '\n')
        ++start;
    // In an empty environment the start can pass the end: for \begin{x} with \end{x} on the next
    // line, start is 10 and end is 9. The maximum turns that into an empty range at 10.
    return Range{start, std::max(end, start)};
}

// The part in the result tells pieces of one construct apart: the number of a cell, the chunk
// offset of an item, or 0 elsewhere. A point on either edge of the occurrence is not inside it.
Region region(const projection::Occurrence& entry, std::string_view chunk, projection::Local point,
              std::uint8_t mode) {
    if (!(entry.start < point && point < entry.end) || !entry.construct)
        return {};
    const auto role = entry.construct->role;
    // Mode 4 is KeyCommand, which may enter a formula while the groups open at the point are text
    // groups. This has to come before the test for uncuttable roles, which would make the formula
    // an atom.
    if (mode == 4 && (role == ConstructRole::InlineMath || role == ConstructRole::DisplayMath))
        return {in_text_groups(chunk.substr(entry.start.value(), point.value() - entry.start.value()))
                    ? Kind::Content
                    : Kind::Atom,
                0};
    if (uncuttable(role))
        return {Kind::Atom, 0};
    // Where there is neither a group nor a body to narrow it, the whole occurrence counts as
    // content.
    Range inside{entry.start.value(), entry.end.value()};
    if (entry.group) {
        inside = projection::plain(*entry.group);
    } else if (const auto found =
                   body(chunk.substr(entry.start.value(), entry.end.value() - entry.start.value()))) {
        inside = {entry.start.value() + found->start, entry.start.value() + found->end};
    }
    // The bounds themselves are content, so a selection may run right up to the markup from
    // within.
    if (point.value() < inside.start || point.value() > inside.end)
        return {Kind::Markup, 0};
    const std::string_view source =
        chunk.substr(entry.start.value(), entry.end.value() - entry.start.value());
    const std::size_t relative = point.value() - entry.start.value();
    if (role == ConstructRole::Tabular) {
        const auto grid = projection::table::read(source);
        if (!grid)
            return {Kind::Markup, 0};
        std::size_t number = 0;
        // Cells are numbered through the whole grid and not per row: with two cells to a row, the
        // second row starts at 2. A point that no cell holds is markup.
        for (const auto& row : grid->rows)
            for (const auto& cell : row.cells) {
                if (cell.start.value() <= relative && relative <= cell.end.value())
                    return {Kind::Content, number};
                ++number;
            }
        return {Kind::Markup, 0};
    }
    if (role == ConstructRole::List) {
        int depth = 0;
        std::optional<std::size_t> item;
        // The point belongs to the last item of this list that starts at or before it, so a point
        // right before an \item already counts as that item. The depth keeps items of nested lists
        // out.
        for (const auto& token : tokens(source)) {
            if (token.start > relative)
                break;
            if (token.kind == projection::TokenKind::Begin)
                ++depth;
            else if (token.kind == projection::TokenKind::End)
                --depth;
            else if (depth == 1 && token.kind == projection::TokenKind::Command && token.name == "item")
                item = entry.start.value() + token.start;
        }
        return item ? Region{Kind::Content, *item} : Region{Kind::Markup, 0};
    }
    return {Kind::Content, 0};
}

std::uint8_t cut(const projection::Projection& projection, Range selection, std::uint8_t mode) {
    if (projection.chunks().empty() || selection.start >= selection.end)
        return allowed;
    const std::size_t chunk = projection.chunk_at(projection::At{selection.start});
    const auto& span = projection.chunks()[chunk].span;
    // The first half guards the second, whose subtraction would wrap for a selection before the
    // chunk's content. A selection that reaches past the content is refused, however balanced it
    // is.
    if (selection.start < span.start.value() || selection.end - span.start.value() > span.content_len.value())
        return cuts_markup;
    // The selection lies in the chunk's content, so its bytes are all that is read.
    const std::string_view text = projection.text(chunk);
    const std::string_view selected = text.substr(selection.start - span.start.value(), selection.size());
    const auto scanned = scan(selected);
    // The pair between two formulas side by side, as in `$a$$b$`, ends one and starts the next: no display.
    const bool structural =
        std::ranges::any_of(scanned,
                            [](const Token& token) {
                                return token.kind == TokenKind::Begin || token.kind == TokenKind::End ||
                                       token.kind == TokenKind::OpenBracket ||
                                       token.kind == TokenKind::CloseBracket ||
                                       token.kind == TokenKind::BlankLine;
                            }) ||
        std::ranges::any_of(projection::tokens(selected), [](const projection::Token& token) {
            return token.kind == projection::TokenKind::DoubleDollar;
        });
    if (structural) {
        // Mode 6 is Emphasis, which takes no environment or display at all. Other modes accept
        // them when balanced, but not a blank line.
        if (mode == 6 ||
            std::ranges::any_of(scanned, [](const Token& t) { return t.kind == TokenKind::BlankLine; }) ||
            !projection::balanced(selected))
            return cuts_markup;
    } else if (mode == 6) {
        // For emphasis only formula delimiters have to pair up. Braces are not counted, so a
        // selection such as "a} b" gets past this test.
        const auto count = [&](TokenKind kind) {
            return std::ranges::count_if(scanned, [&](const Token& t) { return t.kind == kind; });
        };
        if (count(TokenKind::Dollar) % 2 != 0 || count(TokenKind::OpenParen) != count(TokenKind::CloseParen))
            return cuts_markup;
    } else if (!projection::balanced(selected)) {
        return cuts_markup;
    }

    const auto view = projection.view(chunk);
    // The whole chunk is lexed and not just the selection, as what a dollar means depends on those
    // before it.
    const auto lexed = tokens(text);
    for (const std::size_t end : {selection.start - span.start.value(), selection.end - span.start.value()}) {
        // An end strictly within a token, as after \em in \emph, would split it. An end at a
        // token's edge does not.
        if (std::ranges::any_of(lexed,
                                [&](const projection::Token& t) { return t.start < end && end < t.end; }))
            return cuts_markup;
        if (ends_in_double_dollars(text.substr(0, end))) {
            // An end after an open pair of dollars passes only when a formula of the view holds
            // it, which the loop below then judges. Without such a formula no later check would
            // notice the cut.
            const bool held = std::ranges::any_of(view->constructs, [&](const projection::Occurrence& entry) {
                return entry.construct &&
                       (entry.construct->role == ConstructRole::InlineMath ||
                        entry.construct->role == ConstructRole::DisplayMath) &&
                       region(entry, text, static_cast<projection::Local>(end), mode).kind != Kind::Outside;
            });
            if (!held)
                return cuts_markup;
        }
    }
    const auto from = static_cast<projection::Local>(selection.start - span.start.value());
    const auto to = static_cast<projection::Local>(selection.end - span.start.value());
    for (const auto& entry : view->constructs) {
        // Emphasis passes over text styles, so it may start inside one and end outside it.
        if (!entry.construct || (mode == 6 && entry.construct->role == ConstructRole::TextStyle))
            continue;
        const Region start = region(entry, text, from, mode);
        const Region finish = region(entry, text, to, mode);
        // With both ends outside, the construct is either apart from the selection or wholly
        // within it. With only the finish inside, the selection crosses its edge.
        if (start.kind == Kind::Outside) {
            if (finish.kind != Kind::Outside)
                return cuts_markup;
            continue;
        }
        // This also catches a start inside the construct with a finish outside it, since outside
        // is not content either.
        if (start.kind != Kind::Content || finish.kind != Kind::Content)
            return cuts_markup;
        // Items get a verdict of their own, from which command picks a sentence about list items.
        // Two different cells count as cut markup.
        if (start.part != finish.part)
            return entry.construct->role == ConstructRole::List ? spans_items : cuts_markup;
    }
    return allowed;
}

}  // namespace quorbin::latex::rules::cut
