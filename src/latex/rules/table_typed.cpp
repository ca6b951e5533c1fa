#include "latex/rules/table_typed.h"

#include "latex/projection/lexer.h"
#include "latex/rules/balance.h"
#include "latex/rules/keys.h"
#include "latex/rules/paste.h"
#include "latex/rules/special.h"
#include "latex/scanner/lexical.h"
#include "support/ascii.h"

#include <algorithm>

namespace quorbin::latex::rules::table::typed {
namespace {

using projection::ConstructRole;

/// The opening and closing strings replace the selection, with the caret between them.
Edit pair(const projection::Projection& projection, Range selection, std::string_view open,
          std::string_view close) {
    Edit edit = balance::replace_balanced(projection, selection.start, selection.end,
                                          std::string(open) + std::string(close));
    edit.selection = Range::at(edit.selection.start - close.size());
    return edit;
}

Edit escaped(const projection::Projection& projection, Range selection, char c) {
    return balance::replace_balanced(projection, selection.start, selection.end,
                                     escape(std::string_view(&c, 1)));
}

/// The inline formula around a selection in a cell: where its content starts and ends, and where it ends.
struct Formula {
    std::size_t start;
    std::size_t content_end;
    std::size_t end;
};

/// What the typing rules ask of the cell that holds a selection.
struct Place {
    std::size_t cell_start;
    bool math_column;
    std::optional<Formula> formula;
};

/// None unless the selection starts and ends in one table's cells, the cell of its end known to the grid.
std::optional<Place> place_of(const projection::Projection& projection, Range selection) {
    const auto start_context = keys::context(projection, selection.start);
    const auto end_context = keys::context(projection, selection.end);
    const auto* cell = end_context ? std::get_if<projection::leaf_role::Cell>(&end_context->role) : nullptr;
    if (!start_context || !start_context->is<projection::leaf_role::Cell>() || !cell)
        return std::nullopt;
    const auto view = projection.view(end_context->chunk);
    if (cell->table >= view->tables.size())
        return std::nullopt;
    const auto& grid = view->tables[cell->table].table;
    if (cell->row >= grid.rows.size() || cell->cell >= grid.rows[cell->row].cells.size())
        return std::nullopt;
    const auto& chunk = projection.chunks()[end_context->chunk];
    const std::size_t base = chunk.start().value();
    Place place{base + grid.rows[cell->row].cells[cell->cell].content.start.value(),
                grid.in_math_column(projection.text(end_context->chunk), cell->row, cell->cell),
                std::nullopt};
    const auto local_start = projection.local(end_context->chunk, projection::At{selection.start});
    const auto local_end = projection.local(end_context->chunk, projection::At{selection.end});
    for (const auto& entry : view->constructs) {
        if (entry.construct && entry.construct->role == ConstructRole::InlineMath && entry.group &&
            *entry.group != projection::LocalRange{entry.start, entry.end} &&
            entry.group->start <= local_start && local_end <= entry.group->end) {
            place.formula = Formula{base + entry.group->start.value(), base + entry.group->end.value(),
                                    base + entry.end.value()};
            break;
        }
    }
    return place;
}

/// A parenthesis or bracket typed after an odd number of backslashes: a closing one joins a ` \)` or ` \]`
/// that follows, an opening one outside math gets its closing partner.
std::optional<Edit> delimiter(const projection::Projection& projection, Range selection, const Place& place,
                              char c) {
    const std::size_t pos = selection.start;
    if (c == ')' || c == ']') {
        if (pos < selection.end)
            return std::nullopt;
        const std::string closing = std::string(" \\") + c;
        // The closing delimiter would stand on the caret's line, in the chunks around it.
        const auto near = projection.excerpt(projection::At{pos});
        if (!near.text().substr(pos - near.base()).starts_with(closing))
            return std::nullopt;
        const std::string joined = std::string("\\") + c;
        return Edit{joined, {pos - 1, pos + closing.size()}, Range::at(pos - 1 + joined.size())};
    }
    if (place.formula || place.math_column || paste::takes_source(projection, selection))
        return std::nullopt;
    return pair(projection, selection, std::string(1, c), c == '(' ? "\\)" : "\\]");
}

/// Whether a dollar typed at `pos` in the formula closes it: at the end of its content, or where only the
/// braces that close the groups open there, as after a superscript's digit typed in the braces that `^`
/// opened, and blanks stand before that end. In a text group the dollar is the character itself.
bool leaves_formula(const projection::Projection& projection, const Formula& formula, std::size_t pos) {
    if (pos == formula.content_end)
        return true;
    if (pos > formula.content_end)
        return false;
    // The formula lies in the chunks around the caret's.
    const auto near = projection.excerpt(projection::At{pos}, projection::At{formula.content_end});
    const std::size_t base = near.base();
    if (formula.start < base)
        return false;
    const std::string_view text = near.text();
    const std::string_view before = text.substr(formula.start - base, pos - formula.start);
    const std::string_view rest = text.substr(pos - base, formula.content_end - pos);
    if (in_text_group(before) ||
        !std::ranges::all_of(rest, [](char c) { return c == '}' || ascii::is_whitespace(c); }))
        return false;
    return projection::open_groups(before) >= std::ranges::count(rest, '}');
}

/// Whether `before` ends in the braces of a script of the other kind than `script` that hold one character
/// or one control word, as `_` and `1` typed in a formula leave `x_{1`. Written without braces, that script
/// would end there, so the next one follows it rather than going inside it.
bool ends_in_short_script(std::string_view before, char script) {
    if (before.empty())
        return false;
    std::size_t open = before.size() - 1;
    if (ascii::is_alpha(before[open])) {
        std::size_t word = open;
        while (word > 0 && ascii::is_alpha(before[word - 1]))
            --word;
        if (word > 0 && before[word - 1] == '\\' && !is_escaped_at(before, word - 1))
            open = word - 1;
        else if (word != open)
            return false;
    } else if (std::string_view("\\{}^_&").contains(before[open]) || ascii::is_whitespace(before[open]) ||
               is_escaped_at(before, open)) {
        return false;
    }
    const char other = script == '^' ? '_' : '^';
    return open >= 2 && before[open - 1] == '{' && before[open - 2] == other &&
           !is_escaped_at(before, open - 2);
}

}  // namespace

bool in_text_group(std::string_view before) {
    for (const std::string_view command : {"\\text", "\\mbox"}) {
        const std::size_t at = before.rfind(command);
        if (at != std::string_view::npos && projection::open_groups(before.substr(at)) > 0)
            return true;
    }
    return false;
}

std::optional<Edit> typed(const projection::Projection& projection, Range selection, std::string_view text) {
    if (text.size() != 1 || !std::string_view("$()[]^_{}").contains(text.front()))
        return std::nullopt;
    const char c = text.front();
    const auto place = place_of(projection, selection);
    if (!place)
        return std::nullopt;
    const std::size_t cell_start = place->cell_start;
    const std::size_t pos = selection.start;
    const std::size_t end = selection.end;
    const auto& formula = place->formula;

    // The cell's text before the caret and the brace after it are in the chunks from the cell's to the
    // caret's, which may stand before the chunk of the cell that it shows in.
    const auto near = projection.excerpt(projection::At{std::min(cell_start, pos)},
                                         projection::At{std::max({cell_start, pos, end})}, 0);
    const std::string_view source = near.text();
    const std::size_t base = near.base();
    const std::string_view before = source.substr(cell_start - base, pos - std::min(cell_start, pos));
    const bool odd = is_escaped_at(before, before.size());
    if (std::string_view("()[]").contains(c))
        return odd ? delimiter(projection, selection, *place, c) : std::nullopt;
    if (odd)
        return std::nullopt;

    const bool math = place->math_column && !in_text_group(before);
    if ((c == '^' || c == '_') && !formula && !place->math_column &&
        paste::takes_source(projection, selection))
        return std::nullopt;
    switch (c) {
    case '$':
        if (formula) {
            if (pos == end && leaves_formula(projection, *formula, pos))
                return Edit::select(Range::at(formula->end));
            return escaped(projection, selection, c);
        }
        if (!math)
            return pair(projection, selection, "\\(", "\\)");
        return escaped(projection, selection, c);
    case '}':
        if (pos == end && pos - base < source.size() && projection::open_groups(before) > 0) {
            const std::string_view after = source.substr(pos - base);
            if (after.front() == '}')
                return Edit::select(Range::at(pos + 1));
            // The space that kept a command's name apart from the brace goes with it: `\pi }` closed.
            if (after.starts_with(" }") && special::ends_control_word(before, before.size()))
                return Edit{"}", {pos, pos + 2}, Range::at(pos + 1)};
        }
        return escaped(projection, selection, c);
    case '{':
        // The braces that `^` or `_` opened are the script's own: `a_{12}` typed fills them.
        if ((math || formula) && pos == end && pos - base < source.size() && source[pos - base] == '}' &&
            before.size() >= 2 && before.back() == '{' &&
            std::string_view("^_").contains(before[before.size() - 2]) &&
            !is_escaped_at(before, before.size() - 2))
            return Edit::select(Range::at(pos));
        return pair(projection, selection, "{", "}");
    default:
        if (!math && !formula)
            return escaped(projection, selection, c);
        // `$x_1^2$` as typed in a paragraph: the superscript follows the subscript's closing brace, the edit
        // starting at the caret as typing does.
        if (pos == end && pos - base < source.size() && source[pos - base] == '}' &&
            ends_in_short_script(before, c)) {
            const std::string after = c == '^' ? "}^{}" : "}_{}";
            return Edit{after, {pos, pos + 1}, Range::at(pos + after.size() - 1)};
        }
        return pair(projection, selection, c == '^' ? "^{" : "_{", "}");
    }
}

}  // namespace quorbin::latex::rules::table::typed
