#include "latex/rules/table_typed.h"

#include "latex/projection/lexer.h"
#include "latex/rules/balance.h"
#include "latex/rules/keys.h"
#include "latex/rules/paste.h"
#include "latex/scanner/lexical.h"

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
    const std::string_view source = projection.source();
    const std::size_t base = projection.chunks()[end_context->chunk].span.start;
    const std::string_view chunk_text = projection.chunks()[end_context->chunk].span.text(source);
    const bool math_column = grid.in_math_column(chunk_text, cell->row, cell->cell);
    const std::size_t cell_start = base + grid.rows[cell->row].cells[cell->cell].content.start;
    const std::size_t pos = selection.start;
    const std::size_t end = selection.end;

    std::size_t escapes = 0;
    while (cell_start + escapes < pos && source[pos - 1 - escapes] == '\\')
        ++escapes;
    const bool odd = escapes % 2 == 1;

    struct Formula {
        std::size_t content_end;
        std::size_t end;
    };
    std::optional<Formula> formula;
    const auto local_pos = projection.local(end_context->chunk, pos);
    const auto local_end = projection.local(end_context->chunk, end);
    for (const auto& entry : view->constructs) {
        if (entry.construct && entry.construct->role == ConstructRole::InlineMath && entry.group &&
            *entry.group != projection::LocalRange{entry.start, entry.end} &&
            entry.group->start <= local_pos && local_end <= entry.group->end) {
            formula = Formula{base + entry.group->end, base + entry.end};
            break;
        }
    }

    const bool delimiter = std::string_view("()[]").contains(c);
    if (delimiter) {
        if (!odd)
            return std::nullopt;
        if (c == ')' || c == ']') {
            if (pos < end)
                return std::nullopt;
            const std::string closing = std::string(" \\") + c;
            if (!source.substr(pos).starts_with(closing))
                return std::nullopt;
            const std::string joined = std::string("\\") + c;
            return Edit{joined, {pos - 1, pos + closing.size()}, Range::at(pos - 1 + joined.size())};
        }
        if (formula || math_column || paste::takes_source(projection, selection))
            return std::nullopt;
        return pair(projection, selection, std::string(1, c), c == '(' ? "\\)" : "\\]");
    }
    if (odd)
        return std::nullopt;

    const bool math =
        math_column && !in_text_group(source.substr(cell_start, pos - std::min(cell_start, pos)));
    if ((c == '^' || c == '_') && !formula && !math_column && paste::takes_source(projection, selection))
        return std::nullopt;
    switch (c) {
    case '$':
        if (formula) {
            if (pos == end && pos == formula->content_end)
                return Edit::select(Range::at(formula->end));
            return escaped(projection, selection, c);
        }
        if (!math)
            return pair(projection, selection, "\\(", "\\)");
        return escaped(projection, selection, c);
    case '}': {
        const std::string_view before = source.substr(cell_start, pos - std::min(cell_start, pos));
        if (pos == end && pos < source.size() && source[pos] == '}' && projection::open_groups(before) > 0)
            return Edit::select(Range::at(pos + 1));
        return escaped(projection, selection, c);
    }
    case '{': return pair(projection, selection, "{", "}");
    default:
        if (math || formula)
            return pair(projection, selection, c == '^' ? "^{" : "_{", "}");
        return escaped(projection, selection, c);
    }
}

}  // namespace quorbin::latex::rules::table::typed
