/*
 * Turns a list of matches and one replacement text into a single edit of the LaTeX source, or into
 * reasons why matches were left. Each match passes through a chain: the text is adapted to prose,
 * the place is checked against tables, preamble and hidden markup, the edit is widened or spaced
 * as needed, and the surrounding chunks are compared before and after. A match that fails a step
 * adds one reason code and does not stop the others. The edits that pass are merged at the end,
 * and the reason codes can then be turned into one message for the user.
 */
#include "latex/rules/replace.h"

#include "latex/projection/lexer.h"
#include "latex/projection/note.h"
#include "latex/rules/balance.h"
#include "latex/rules/cell.h"
#include "latex/rules/paste.h"
#include "latex/rules/special.h"
#include "support/utf8.h"

#include <algorithm>
#include <array>

namespace quorbin::latex::rules::replace {
namespace {

// Indexed by `Reason`, so the order must stay in step with the constants below and with the codes
// listed in the header. Entry 0 has no constant here because nothing below assigns it.
constexpr std::array<std::string_view, 5> sentences{
    "Replace leaves formulas, picture file names, labels and citations, and the text of macros and symbols "
    "alone.",
    "Replace leaves the preamble alone, apart from plain text in the title and authors.",
    "Replacing there would break a table's cells, rows or columns.",
    "Replacing there would rewrite hidden LaTeX markup.",
    "Replacing there would unbalance the LaTeX.",
};

constexpr Reason preamble_reason = 1;
constexpr Reason grid_reason = 2;
constexpr Reason markup_reason = 3;
constexpr Reason balance_reason = 4;

// Half-open ranges: those that only touch do not overlap. For [2, 5) and [5, 8), `b.start < a.end`
// is 5 < 5, which is false.
bool overlaps(Range a, Range b) {
    return a.start < b.end && b.start < a.end;
}

/// Text that may go into the title or an author as it is: no control character (C0, DEL or C1) and no
/// character special to TeX.
bool plain_title_text(std::string_view text) {
    return std::ranges::none_of(utf8::chars(text), [](const utf8::Char& c) {
        // The bound of 0x80 must come before the cast: U+0124 narrowed to a char would become
        // 0x24, a `$`, and be refused wrongly.
        return c.value < 32 || (c.value >= 127 && c.value <= 159) ||
               (c.value < 0x80 && std::string_view("\\^_{}~#$%&").contains(static_cast<char>(c.value)));
    });
}

/// In a text cell, `_` and `^` escaped as in prose: the cell rules escape only what splits the grid.
std::string cell_prose(const projection::Projection& projection, Range match, std::string_view text) {
    // Text with a command or escape counts as LaTeX already, and a place that takes source wants
    // it unchanged, so both skip the escaping.
    if (text.find_first_of("^_") == std::string_view::npos || paste::has_control_sequence(text) ||
        paste::takes_source(projection, match))
        return std::string(text);
    // The spans are offsets into `text`, not into the document. `a_b $x_1$` becomes `a\_b $x_1$`:
    // the first underscore is escaped, the one inside the formula is kept.
    const auto spans = paste::math_spans(text);
    std::string result;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const bool in_math = std::ranges::any_of(spans, [&](Range span) { return span.contains(at); });
        if (!in_math && text[at] == '_')
            result += "\\_";
        else if (!in_math && text[at] == '^')
            result += "\\textasciicircum{}";
        else
            result += text[at];
    }
    return result;
}

/// Why a match may not be replaced for the markup that `leaf` hides in it: a table's grid, or, unless the
/// match is shown as written, markup that it takes only part of.
std::optional<Reason> hidden_cut(const projection::Leaf& leaf, std::size_t base, Range match,
                                 bool as_written) {
    for (const auto& segment : leaf.segments) {
        const auto* hidden = segment.hidden();
        // Segment offsets count from the start of the chunk while the match counts from the start
        // of the document, hence `base`.
        const Range piece{base + segment.source.start.value(), base + segment.source.end.value()};
        if (!hidden || !overlaps(piece, match))
            continue;
        // Tested before `as_written`, so touching the grid is refused even where the markup is
        // shown as written.
        if (hidden->side && hidden->side->role == projection::Role::Grid)
            return grid_reason;
        // Markup wholly inside the match goes with it and is fine. For a match [10, 14), a hidden
        // piece [11, 13) passes, but [12, 16) would lose only its first half and is refused.
        if ((piece.start < match.start || piece.end > match.end) && !as_written)
            return markup_reason;
    }
    return std::nullopt;
}

// When `left` is set, the check stopped early and the other two fields may not be filled in; read
// them only when it is empty.
struct Checked {
    std::optional<Reason> left;
    bool in_table = false;
    bool math_column = false;
};

// Walks every chunk from the one at the match's start to the one at its end and returns at the
// first reason found. The caller has already dropped empty matches and those that end past the
// text.
Checked check(const projection::Projection& projection, Range match, std::string_view text) {
    Checked result;
    const std::size_t first = projection.chunk_at(projection::At{match.start});
    const std::size_t last = projection.chunk_at(projection::At{match.end});
    for (std::size_t chunk = first; chunk <= last; ++chunk) {
        const auto view = projection.view(chunk);
        const std::size_t base = projection.chunks()[chunk].start().value();
        const std::string_view chunk_text = projection.text(chunk);
        for (const auto& table : view->tables) {
            const auto& grid = table.table;
            // The column specification is refused outright, whereas a match elsewhere in the table
            // only sets `in_table` and is judged later by the cell rules.
            if (overlaps(match, {base + grid.spec.start.value(), base + grid.spec.end.value()}))
                return {grid_reason};
            if (overlaps(match, {base + grid.span.start.value(), base + grid.span.end.value()}))
                result.in_table = true;
        }
        // A statement's note is shown as it is written, in the title, though the leaf after it hides it.
        const auto notes = projection::note_sources(view->blocks, chunk_text);
        const bool in_note = std::ranges::any_of(notes, [&](const Range note) {
            return base + note.start <= match.start && match.end <= base + note.end;
        });
        for (const auto& leaf : view->leaves) {
            const Range range{base + leaf.source.start.value(), base + leaf.source.end.value()};
            if (!overlaps(match, range) && !(match.start >= range.start && match.end <= range.end))
                continue;
            if (leaf.is<projection::leaf_role::Picture>() && chunk == 0 &&
                projection.chunks()[0].span.kind == projection::ChunkKind::Preamble) {
                const auto preamble = projection.preamble();
                const auto runs =
                    preamble ? projection.declared().title_runs(*preamble) : projection::TitleRuns{};
                const auto inside = [&](const projection::TitleRun& run) {
                    return run.start <= match.start && match.end <= run.end;
                };
                bool in_run = std::ranges::any_of(runs.title, inside);
                for (const auto& author : runs.authors)
                    in_run = in_run || std::ranges::any_of(author, inside);
                // The match lies in the preamble's chunk, the first.
                const std::string_view matched = chunk_text.substr(match.start, match.size());
                // All four conditions must hold for a preamble match to go on: plain replacement
                // text, no backslash or brace in the matched text, no backslash right before it,
                // and the whole match inside one run of the title or of an author.
                if (!plain_title_text(text) || matched.find_first_of("\\{}") != std::string_view::npos ||
                    (match.start > 0 && chunk_text[match.start - 1] == '\\') || !in_run)
                    return {preamble_reason};
            }
            if (const auto* cell = std::get_if<projection::leaf_role::Cell>(&leaf.role)) {
                result.in_table = true;
                if (cell->table < view->tables.size())
                    result.math_column =
                        view->tables[cell->table].table.in_math_column(chunk_text, cell->row, cell->cell);
            }
            if (const auto cut = hidden_cut(leaf, base, match, in_note))
                return {cut};
        }
        // A footnote drawn closed hides its markup with its text: a match in its text is held to the markup
        // that it shows opened.
        for (const auto& occurrence : view->constructs) {
            // Only a note whose group contains the whole match is looked at again.
            if (!occurrence.construct || occurrence.construct->role != projection::ConstructRole::Note ||
                !occurrence.group || base + occurrence.group->start.value() > match.start ||
                match.end > base + occurrence.group->end.value())
                continue;
            for (const auto& leaf : projection.view_at(chunk, occurrence.start)->leaves)
                if (const auto cut = hidden_cut(leaf, base, match, false))
                    return {cut};
        }
    }
    return result;
}

}  // namespace

Replaced replace_each(const projection::Projection& projection, std::span<const Range> matches,
                      std::string_view replacement) {
    Replaced result;
    std::vector<Edit> accepted;
    if (projection.chunks().empty())
        return result;
    // One match reads the chunks around it, after the rules that may read the whole text; many read the
    // text between them whole.
    projection::Excerpt near;
    // The returned view may point into `near`, so it is valid only while `near` lives and is not
    // assigned again. If the excerpt does not hold both ends, the whole source is used instead.
    const auto read = [&](std::size_t start, std::size_t end) {
        if (matches.size() == 1) {
            near = projection.excerpt(projection::At{start}, projection::At{end}, 0);
            if (near.holds(start) && near.holds(end))
                return near.text().substr(start - near.base(), end - start);
        }
        return std::string_view(projection.source()).substr(start, end - start);
    };
    for (const Range match : matches) {
        // Skipped without a reason, so such a match does not count in the message.
        if (match.empty() || match.end > projection.size())
            continue;
        std::string text =
            special::in_prose(projection, match, replacement).value_or(std::string(replacement));
        const Checked checked = check(projection, match, text);
        if (checked.left) {
            result.left.push_back(*checked.left);
            continue;
        }
        // Judged on the text before `cell_prose` escapes it; a replacement is refused only if it
        // is neither safe in the cell nor can be made so by escaping.
        if (checked.in_table && !balance::cell::cell_safe(projection, match, text) &&
            !balance::cell::cell_escapable(projection, match, text)) {
            result.left.push_back(grid_reason);
            continue;
        }
        if (checked.in_table && !checked.math_column)
            text = cell_prose(projection, match, text);
        Edit edit = balance::replace_balanced(projection, match.start, match.end, text);
        // At most one of the two spacing adjustments is applied, and keeping the space takes
        // precedence.
        if (auto spaced = special::keep_space_after_control_word(projection, edit))
            edit = *std::move(spaced);
        else if (auto apart = special::apart_from_control_word(projection, edit))
            edit = *std::move(apart);

        const auto& chunks = projection.chunks();
        const std::size_t from = chunks[projection.chunk_at(projection::At{match.start})].start().value();
        const std::size_t to =
            std::max(chunks[projection.chunk_at(projection::At{match.end})].end().value(), edit.range.end);
        // The edit may reach beyond the match, so the window is stretched to hold both the chunks
        // and the edit. Offsets into `before` are then relative to `lo`: with `lo` 100 and an edit
        // of [120, 125), the first 20 bytes are kept and the tail resumes at offset 25.
        const std::size_t lo = std::min(from, edit.range.start);
        const std::string_view before = read(lo, to);
        std::string changed(before.substr(0, edit.range.start - lo));
        changed += edit.text;
        changed += before.substr(edit.range.end - lo);
        // A changed structure alone is no ground for refusal; the match is left only if the result
        // is also unbalanced.
        if (!projection::same_structure(before, changed) && !projection::balanced(changed)) {
            result.left.push_back(balance_reason);
            continue;
        }
        // Two edits that overlap (two matches in one `\verb` whose delimiter changes) cannot both be made:
        // the later match is left, and the others are still replaced.
        if (!accepted.empty() && edit.range.start < accepted.back().range.end) {
            // Comparing with the last accepted edit alone relies on the matches coming in
            // ascending order. After an edit of [0, 10), one starting at 8 is left and one
            // starting at 10 is accepted.
            result.left.push_back(balance_reason);
            continue;
        }
        accepted.push_back(std::move(edit));
    }
    if (accepted.size() == 1)
        result.edit = std::move(accepted.front());
    else if (!accepted.empty())
        result.edit = merge(projection.source(), accepted);
    return result;
}

std::optional<std::string> left_message(std::span<const Reason> left) {
    if (left.empty())
        return std::nullopt;
    // Keeps the order in which reasons first occur, so each sentence is said once: codes 2, 2, 4
    // give "3 of the matches were left as they are." followed by the grid sentence and the balance
    // sentence.
    std::vector<Reason> distinct;
    for (const Reason reason : left)
        if (std::ranges::find(distinct, reason) == distinct.end())
            distinct.push_back(reason);
    std::string joined;
    for (const Reason reason : distinct) {
        if (!joined.empty())
            joined += ' ';
        // A code past the end of the table falls back to the last sentence instead of reading out
        // of bounds.
        joined += sentences[std::min<std::size_t>(reason, sentences.size() - 1)];
    }
    if (left.size() == 1)
        return "This match was left as it is. " + joined;
    return std::to_string(left.size()) + " of the matches were left as they are. " + joined;
}

}  // namespace quorbin::latex::rules::replace
