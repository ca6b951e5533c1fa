/*
 * Works out the vertical indent guides beside the lines that were laid out, and which of them
 * marks the block around the caret. Indentation is read from the text for each laid-out line, and
 * for the nearest lines above and below that are not blank, so that guides run on through blank
 * lines at the edges of the view. `row_guides` turns these into counts by arithmetic alone, and
 * `layout_indent_guides` gives them their places.
 */
#include "tamsi/base/input/layout/indent_guides.h"

#include "tamsi/base/input/state.h"

namespace quorbin::tamsi::base::input {

namespace {

/// How many blank lines are looked through above and below the visible ones.
constexpr size_t context_lines = 200;

Indentation indentation_at(const Rope& text, size_t line_start, TabSize tab_size) {
    std::string blanks;
    // The blanks of one line may be spread over several chunks, so they are collected until
    // another character turns up. Only the first chunk can start before the line.
    for (auto chunk = text.chunk_at(line_start); !chunk.text.empty(); chunk = text.chunk_at(chunk.end())) {
        const auto rest = slice_from(chunk.text, saturating_sub(line_start, chunk.start));
        // A carriage return counts as blank, so an empty line that ends in one is still blank.
        const size_t end = rest.find_first_not_of(" \t\r");
        blanks += slice_to(rest, end);
        if (end < rest.size())
            return rest[end] == '\n' ? Indentation() : tab_size.indent_count(blanks);
    }
    return std::nullopt;
}

/// That of the nearest line beyond `line`, going by `step`, that is not blank.
Indentation indentation_beyond(const Rope& text, size_t line, ptrdiff_t step, TabSize tab_size) {
    const size_t lines_there = step < 0 ? line : text.lines_len() - line - 1;
    for (size_t count = 0; count < std::min(lines_there, context_lines); ++count) {
        line = offset_by(line, step);
        if (const auto indent = indentation_at(text, text.line_start_offset(line), tab_size))
            return indent;
    }
    return std::nullopt;
}

}  // namespace

std::vector<RowGuides> row_guides(std::span<const Indentation> indents, Indentation before, Indentation after,
                                  size_t tab_size, std::optional<size_t> active) {
    const size_t count = indents.size();
    std::vector<RowGuides> guides(count);
    if (tab_size == 0)
        return guides;

    // The nearest lines above and below each that are not blank.
    std::vector<size_t> above(count, before.value_or(0));
    std::vector<size_t> below(count, after.value_or(0));
    // One loop fills `above` downwards and `below` upwards. A row's own indentation is not in its
    // entries. For {4, none, 8}, the middle row gets 4 above and 8 below.
    for (size_t row = 1; row < count; ++row) {
        above[row] = indents[row - 1].value_or(above[row - 1]);
        below[count - row - 1] = indents[count - row].value_or(below[count - row]);
    }
    for (size_t row = 0; row < count; ++row) {
        // A blank row goes at most one level deeper than the shallower neighbour, and no deeper
        // than the other. Between 4 and 16 with tabs of 4 it counts as 8, so it has 2 guides.
        // Counts round up: 6 columns also give 2.
        const auto [outer, inner] = std::minmax(above[row], below[row]);
        guides[row].count =
            (indents[row].value_or(std::min(outer + tab_size, inner)) + tab_size - 1) / tab_size;
    }
    if (!active || *active >= count)
        return guides;

    const auto highlight_from = [&](size_t row, ptrdiff_t step, size_t guide) {
        // Going up from row 0 wraps `row` around to a huge value, which `row < count` catches.
        for (; row < count && guides[row].count > guide; row += size_t(step))
            guides[row].highlighted = guide;
    };
    const size_t row = *active;
    const size_t own = guides[row].count;
    // A caret on a line that opens a block marks the block below it, else one on a line that
    // closes a block the one above. For {0, 4, 4} with the caret on the first row, guide 0 lights
    // up in the other two. Elsewhere the innermost guide of the caret's own row is marked both
    // ways.
    if (indents[row] && below[row] > *indents[row]) {
        highlight_from(row + 1, 1, own);
    } else if (indents[row] && above[row] > *indents[row]) {
        highlight_from(row - 1, -1, own);
    } else if (own > 0) {
        highlight_from(row, 1, own - 1);
        highlight_from(row, -1, own - 1);
    }
    return guides;
}

std::vector<IndentGuide> layout_indent_guides(const InputBaseState& state, const LastLayout& layout,
                                              size_t caret_line) {
    const CodeEditorLayout* editor = state.layout_mode.code_editor();
    if (!editor || !editor->indent_guides)
        return {};
    const TabSize tab_size = editor->tab_size;
    std::vector<Indentation> indents;
    std::optional<size_t> active;
    for (const VisibleLine& line : layout.lines) {
        // An index among the laid-out lines, which skip folded ones, and not a line number. It
        // stays unset if the caret's line is not among them.
        if (line.line == caret_line)
            active = indents.size();
        indents.push_back(indentation_at(state.text(), line.start, tab_size));
    }
    const auto rows = row_guides(
        indents, indentation_beyond(state.text(), layout.lines.front().line, -1, tab_size),
        indentation_beyond(state.text(), layout.lines.back().line, 1, tab_size), tab_size.tab_size, active);

    std::vector<IndentGuide> guides;
    for (size_t index = 0; index < rows.size(); ++index) {
        const VisibleLine& line = layout.lines[index];
        for (size_t guide = 0; guide < rows[index].count; ++guide) {
            // With tabs of 4, guide 1 stands 4 spaces to the right of the text's left edge.
            const float x = layout.text_x + float(guide * tab_size.tab_size) * layout.space_width;
            guides.push_back({{{x, line.top}, {1, line.layout.height()}}, rows[index].highlighted == guide});
        }
    }
    return guides;
}

}  // namespace quorbin::tamsi::base::input
