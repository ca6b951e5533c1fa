/*
 * Computes the indentation for a new line, and the edits that indent or outdent, without changing
 * the text itself. `indent_of_next_line_at` compares the white space that `line_indentation`
 * reads, then lets the language add or take a level. The two compute functions build their edits
 * in offsets of the unchanged text, and `with_selections_after` carries the selections past them.
 * For that, `offset_after` needs the edits in ascending order and with the same change of length
 * in each.
 */
#include "tamsi/base/input/language/indentation.h"

#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"
#include "tamsi/base/input/buffer/rope_ext.h"

#include <algorithm>

namespace quorbin::tamsi::base::input {

namespace {

// A trailing tab is a whole level whatever `tab_size` is. Otherwise up to `tab_size` spaces go:
// with 4, a tail of six spaces keeps two.
void remove_level(std::string& indentation, TabSize tab_size) {
    if (indentation.ends_with('\t')) {
        indentation.pop_back();
        return;
    }
    for (size_t removed = 0; removed < tab_size.tab_size && indentation.ends_with(' '); ++removed)
        indentation.pop_back();
}

/// Where `offset` ends up after `edits`, which all insert or all delete the same number of bytes.
size_t offset_after(const std::vector<TextEdit>& edits, size_t offset) {
    if (edits.empty())
        return offset;
    // Counts the edits that end at or before `offset`, so a caret at an insertion point moves
    // behind the inserted text. An offset inside a deleted range first falls back to the start of
    // that range: with 0..4 and 10..14 deleted, 12 becomes 10, and then 10 - 4 = 6.
    const auto next =
        std::ranges::partition_point(edits, [&](const auto& edit) { return edit.range.end <= offset; });
    if (next != edits.end())
        offset = std::min(offset, next->range.start);
    const EditShift each{edits.front().range, edits.front().text.size()};
    return offset_by(offset, (next - edits.begin()) * each.delta());
}

IndentEdits with_selections_after(std::vector<TextEdit> edits, const Selections& selections) {
    auto moved = selections.list();
    for (auto& selection : moved) {
        selection.set_range({offset_after(edits, selection.start), offset_after(edits, selection.end)});
        selection.preferred_column.reset();
    }
    return {std::move(edits), std::move(moved)};
}

}  // namespace

std::string line_indentation(const Rope& text, size_t row) {
    std::string indentation;
    const size_t start = text.line_start_offset(row);
    // The copy has the same bytes as the text, so its size is also the distance read so far. Line
    // breaks are white space too: without the second test a blank line would run on into the next
    // one.
    while (const auto c = text.char_at(start + indentation.size())) {
        if (!unicode::is_whitespace(*c) || is_line_break(*c))
            break;
        utf8::append(indentation, *c);
    }
    return indentation;
}

std::string indent_of_next_line_at(const Rope& text, size_t offset, TabSize tab_size,
                                   const EditorLanguage* language) {
    const size_t row = text.offset_to_row(offset);
    auto current = line_indentation(text, row);
    const auto after = text.slice({offset, text.line_end_offset(row)});
    // Only an empty new line takes the indentation of a deeper line below it. Text after the caret moves down
    // as it stands: Enter before `@article` must not indent the entry under its own fields.
    if (auto next = line_indentation(text, row + 1);
        is_blank(after) && tab_size.indent_count(next) > tab_size.indent_count(current))
        return next;
    if (!language)
        return current;

    const auto before = text.slice({text.line_start_offset(row), offset});
    // Opening wins over closing, so Enter between `{` and `}` goes a level deeper. The syntax
    // context comes last because finding it may mean parsing the text.
    const bool opens = language->config().opens_indent(trim_end(before));
    const bool closes = !opens && language->config().closes_indent(after);
    if ((!opens && !closes) || language->syntax_context_at(text, offset) != SyntaxContext::Code)
        return current;
    if (opens)
        current += tab_size.to_string();
    else
        remove_level(current, tab_size);
    return current;
}

IndentEdits compute_inline_indent(const Selections& selections, TabSize tab_size) {
    std::vector<TextEdit> edits;
    for (const Range caret : selections.sorted_ranges())
        edits.push_back({caret, tab_size.to_string()});
    return with_selections_after(std::move(edits), selections);
}

IndentEdits compute_block_indent(const Rope& text, const Selections& selections, TabSize tab_size,
                                 IndentDirection direction) {
    const auto unit = tab_size.to_string();
    std::vector<TextEdit> edits;
    // Kept across the selections so that a line shared by two of them gets one edit: after rows 2
    // to 4, a selection of rows 4 and 5 goes on at row 5.
    size_t row = 0;
    for (const Range range : selections.sorted_ranges()) {
        const size_t last_row = text.offset_to_row(range.end);
        for (row = std::max(row, text.offset_to_row(range.start)); row <= last_row; ++row) {
            const size_t start = text.line_start_offset(row);
            if (direction == IndentDirection::Indent)
                edits.push_back({Range::at(start), unit});
            else if (text_after_matches(text, start, unit))
                edits.push_back({Range::sized(start, unit.size()), ""});
        }
    }
    return with_selections_after(std::move(edits), selections);
}

}  // namespace quorbin::tamsi::base::input
