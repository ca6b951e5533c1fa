#include "latex/rules/balance.h"

#include "latex/editing/blocks.h"
#include "latex/editing/lines.h"
#include "latex/rules/cell.h"
#include "latex/rules/keys.h"
#include "latex/rules/table_typed.h"
#include "latex/rules/verb.h"
#include "support/strings.h"

#include <algorithm>

namespace quorbin::latex::rules::balance {
namespace {

using projection::ConstructKey;
using projection::ConstructRole;
using projection::Role;

/// The markup piece of an open construct whose markup shows as its source: its opening or its closing
/// text exactly.
std::optional<std::pair<std::uint32_t, Role>> shown_markup(const projection::ChunkView& view,
                                                           const projection::Segment& segment) {
    if (!segment.is_text() || !segment.style.has(projection::Style::Source))
        return std::nullopt;
    for (std::uint32_t index = 0; index < view.constructs.size(); ++index) {
        const auto& occurrence = view.constructs[index];
        if (!occurrence.construct || occurrence.construct->open != projection::OpenMode::Source ||
            !occurrence.group)
            continue;
        if (segment.source == projection::LocalRange{occurrence.start, occurrence.group->start})
            return std::pair{index, Role::Begin};
        if (segment.source == projection::LocalRange{occurrence.group->end, occurrence.end})
            return std::pair{index, Role::End};
    }
    return std::nullopt;
}

/// The role a segment's piece of markup plays, if it plays one.
std::optional<std::pair<std::uint32_t, Role>> markup(const projection::ChunkView& view,
                                                     const projection::Segment& segment) {
    if (const auto* hidden = segment.hidden(); hidden && hidden->side)
        return std::pair{hidden->side->construct, hidden->side->role};
    if (const auto* atom = segment.atom(); atom && (atom->role == Role::Begin || atom->role == Role::End))
        return std::pair{atom->construct, atom->role};
    return shown_markup(view, segment);
}

/// The chip that a segment shows whole: as its picture, or as its source while the caret is in it. Its
/// command and its closing brace are markup of their own, which a selection that ends inside the chip cuts
/// apart as any other.
std::optional<std::uint32_t> whole_chip(const projection::ChunkView& view,
                                        const projection::Segment& segment) {
    std::optional<std::uint32_t> found;
    if (const auto* atom = segment.atom(); atom && atom->role == Role::Whole) {
        found = atom->construct;
    } else if (segment.is_text() && segment.style.has(projection::Style::Source)) {
        for (std::uint32_t index = 0; index < view.constructs.size() && !found; ++index)
            if (view.constructs[index].start == segment.source.start &&
                view.constructs[index].end == segment.source.end)
                found = index;
    }
    if (!found || *found >= view.constructs.size())
        return std::nullopt;
    const auto& occurrence = view.constructs[*found];
    if (!occurrence.construct || occurrence.construct->role != ConstructRole::Chip || !occurrence.group ||
        occurrence.start != segment.source.start || occurrence.end != segment.source.end)
        return std::nullopt;
    return found;
}

/// Calls `take` with each piece of markup that `segment` holds, in the order of the source: its construct,
/// its role and its range in the chunk. A chip shown whole gives its command and its closing brace. Shown as
/// source, pieces of markup run together into one segment with the text of that style around them, as a
/// reference's source and the closing brace of the note around it; outside a leaf of source, where
/// constructs stand for what their source makes, each of them is a piece of its own.
template <typename Take>
void each_piece(const projection::ChunkView& view, const projection::Leaf& leaf,
                const projection::Segment& segment, Take take) {
    if (const auto chip = whole_chip(view, segment)) {
        const auto& occurrence = view.constructs[*chip];
        take(*chip, Role::Begin, projection::LocalRange{occurrence.start, occurrence.group->start});
        take(*chip, Role::End, projection::LocalRange{occurrence.group->end, occurrence.end});
        return;
    }
    if (const auto piece = markup(view, segment)) {
        take(piece->first, piece->second, segment.source);
        return;
    }
    if (!segment.is_text() || !segment.style.has(projection::Style::Source) ||
        leaf.is<projection::leaf_role::Source>())
        return;
    struct Piece {
        std::uint32_t construct;
        Role role;
        projection::LocalRange range;
    };
    std::vector<Piece> pieces;
    const auto inside = [&](projection::LocalRange range) {
        return segment.source.start <= range.start && range.end <= segment.source.end;
    };
    for (std::uint32_t index = 0; index < view.constructs.size(); ++index) {
        const auto& occurrence = view.constructs[index];
        if (!occurrence.construct || !occurrence.group)
            continue;
        const projection::LocalRange opening{occurrence.start, occurrence.group->start};
        const projection::LocalRange closing{occurrence.group->end, occurrence.end};
        const bool chip = occurrence.construct->role == ConstructRole::Chip;
        if (chip && !(inside(opening) && inside(closing)))
            continue;
        if (!chip && occurrence.construct->open != projection::OpenMode::Source)
            continue;
        if (inside(opening))
            pieces.push_back({index, Role::Begin, opening});
        if (inside(closing))
            pieces.push_back({index, Role::End, closing});
    }
    std::ranges::stable_sort(pieces, {}, [](const Piece& piece) { return piece.range.start; });
    for (const auto& piece : pieces)
        take(piece.construct, piece.role, piece.range);
}

/// Calls `take` with each piece of markup of the chunks from `start`'s to `end`'s: its construct, its role
/// and its range in the source.
template <typename Take>
void each_markup(const projection::Projection& projection, std::size_t start, std::size_t end, Take take) {
    const std::size_t first = projection.chunk_at(projection::At{start});
    const std::size_t last = projection.chunk_at(projection::At{end});
    for (std::size_t chunk = first; chunk <= last; ++chunk) {
        const auto view = projection.view(chunk);
        const std::size_t base = projection.chunks()[chunk].start().value();
        for (const auto& leaf : view->leaves)
            for (const auto& segment : leaf.segments)
                each_piece(*view, leaf, segment,
                           [&](std::uint32_t construct, Role role, projection::LocalRange piece) {
                               take(chunk, *view, construct, role,
                                    Range{base + piece.start.value(), base + piece.end.value()});
                           });
    }
}

/// A selection that runs out of a piece of markup from inside it, as from a chip's command shown as its
/// source, or that takes the piece's first or last character, as `\fo` of `\footnote{`, holds that piece
/// whole: taking part of it would leave the rest as text before the partner kept, or a command without its
/// backslash or its brace. A selection inside one piece, short of both its ends, edits its source as such.
Range over_whole_markup(const projection::Projection& projection, Range range) {
    if (range.empty() || projection.chunks().empty())
        return range;
    Range whole = range;
    each_markup(projection, range.start, range.end,
                [&](std::size_t, const projection::ChunkView&, std::uint32_t, Role, Range piece) {
                    if (piece.start < range.start && range.start < piece.end && piece.end <= range.end)
                        whole.start = std::min(whole.start, piece.start);
                    if (piece.start < range.end && range.end < piece.end && range.start <= piece.start)
                        whole.end = std::max(whole.end, piece.end);
                });
    return whole;
}

const projection::Construct* record(const projection::ChunkView& view, std::uint32_t construct) {
    return construct < view.constructs.size() ? view.constructs[construct].construct : nullptr;
}

/// An environment of the construct table, or a theorem declared in the preamble.
bool is_environment(const projection::ChunkView& view, std::uint32_t construct) {
    const auto* found = record(view, construct);
    return found && (found->key.kind == ConstructKey::Kind::Environment ||
                     found == &projection::construct::declared_theorem());
}

bool is_tabular(const projection::Projection& projection, const Delimiter& delimiter) {
    const auto view = projection.view(delimiter.chunk);
    const auto* found = record(*view, delimiter.construct);
    return found && found->role == ConstructRole::Tabular;
}

/// The `\multicolumn` text around the content of the cell whose content holds `at`: from the command to the
/// content, and from the content past the brace that closes it.
struct CellWrap {
    Range content;
    Range opening;
    Range closing;
};
std::optional<CellWrap> multicolumn_around(const projection::Projection& projection, std::size_t at) {
    if (projection.chunks().empty())
        return std::nullopt;
    const std::size_t chunk = projection.chunk_at(projection::At{at});
    const std::size_t base = projection.chunks()[chunk].start().value();
    for (const auto& table : projection.view(chunk)->tables)
        for (const auto& row : table.table.rows)
            for (const auto& cell : row.cells) {
                const Range content{base + cell.content.start.value(), base + cell.content.end.value()};
                if (!cell.multicolumn || at < content.start || at > content.end)
                    continue;
                // The cell and the brace that closes it lie in the table's chunk.
                const std::string_view text = projection.text(chunk);
                std::size_t opening = cell.start.value();
                while (opening < content.start - base && (text[opening] == ' ' || text[opening] == '\t'))
                    ++opening;
                std::size_t brace = text.find('}', content.end - base);
                if (brace == std::string_view::npos) {
                    const std::string_view source = projection.source();
                    brace = source.find('}', content.end);
                    if (brace == std::string_view::npos)
                        return std::nullopt;
                    brace -= base;
                }
                return CellWrap{content, {base + opening, content.start}, {content.end, base + brace + 1}};
            }
    return std::nullopt;
}

/// The piece of `construct` in the chunk that plays `role`.
std::optional<Delimiter> partner(const projection::Projection& projection, std::size_t chunk,
                                 std::uint32_t construct, Role role, bool own_line) {
    const auto view = projection.view(chunk);
    const std::size_t base = projection.chunks()[chunk].start().value();
    const auto found = [&](std::size_t from, std::size_t to) {
        return Delimiter{std::string(projection.text(chunk).substr(from, to - from)), chunk, construct,
                         Range{base + from, base + to}, own_line};
    };
    std::optional<Delimiter> result;
    for (const auto& leaf : view->leaves)
        for (const auto& segment : leaf.segments)
            each_piece(*view, leaf, segment,
                       [&](std::uint32_t each, Role side, projection::LocalRange piece) {
                           if (!result && each == construct && side == role)
                               result = found(piece.start.value(), piece.end.value());
                       });
    return result;
}

bool starts_with_break(std::string_view text) {
    return !text.empty() && (text.front() == '\n' || text.front() == '\r');
}

bool ends_with_blank_line(std::string_view text) {
    return text.ends_with("\n\n") || text.ends_with("\n\r\n");
}

/// Whether the delimiter opens an environment whose body starts on the next line: not a list, whose opening
/// holds its first "\\item", nor a tabular, whose cells may follow on the line.
bool opens_body_line(const projection::Projection& projection, const Delimiter& delimiter) {
    if (!delimiter.own_line || !delimiter.text.starts_with("\\begin") || delimiter.text.ends_with('\n'))
        return false;
    const auto* found = record(*projection.view(delimiter.chunk), delimiter.construct);
    return found && found->role != ConstructRole::List && found->role != ConstructRole::Tabular;
}

/// Line ends that make a blank line follow what `text` ends with.
void end_with_blank_line(std::string& text, std::string_view line_end) {
    if (ends_with_blank_line(text))
        return;
    text += line_end;
    if (!ends_with_blank_line(text))
        text += line_end;
}

}  // namespace

std::vector<Cut> unpaired(const projection::Projection& projection, std::size_t start, std::size_t end) {
    std::vector<Cut> cuts;
    if (start >= end || projection.chunks().empty())
        return cuts;
    // The delimiters lie in the chunks from the range's first to its last.
    const auto near = projection.excerpt(projection::At{start}, projection::At{end}, 0);
    const std::string_view source = near.text();
    each_markup(projection, start, end,
                [&](std::size_t chunk, const projection::ChunkView& view, std::uint32_t construct, Role role,
                    Range range) {
                    if (range.start < start || range.end > end)
                        return;
                    Delimiter delimiter{std::string(source.substr(range.start - near.base(), range.size())),
                                        chunk, construct, range,
                                        role != Role::Grid && is_environment(view, construct)};
                    if (role == Role::Begin || role == Role::Grid) {
                        cuts.push_back({role == Role::Begin ? Unpaired::Open : Unpaired::Separator,
                                        std::move(delimiter)});
                        return;
                    }
                    const auto open = std::ranges::find_if(cuts.rbegin(), cuts.rend(), [](const Cut& cut) {
                        return cut.role == Unpaired::Open;
                    });
                    if (open != cuts.rend() && open->delimiter.chunk == chunk &&
                        open->delimiter.construct == construct)
                        cuts.erase(std::prev(open.base()), cuts.end());
                    else
                        cuts.push_back({Unpaired::Close, std::move(delimiter)});
                });
    return cuts;
}

std::optional<std::string_view> opening_at(const projection::Projection& projection, std::size_t at) {
    if (projection.chunks().empty())
        return std::nullopt;
    const std::size_t chunk = projection.chunk_at(projection::At{at});
    const std::size_t base = projection.chunks()[chunk].start().value();
    if (at < base)
        return std::nullopt;
    // A caret at the opening shows it as it is written; the markup is read as it stands without one.
    const auto view = projection.resting_view(chunk);
    for (const auto& leaf : view->leaves)
        for (const auto& segment : leaf.segments) {
            if (base + segment.source.start.value() != at)
                continue;
            if (const auto piece = markup(*view, segment); piece && piece->second == Role::Begin)
                return std::string_view(projection.source()).substr(at, segment.source.size().value());
        }
    return std::nullopt;
}

void push_delimiter(std::string& into, const Delimiter& delimiter, bool something_precedes,
                    std::string_view line_end) {
    if (delimiter.own_line && something_precedes && !starts_with_break(delimiter.text) &&
        !into.ends_with('\n'))
        into += line_end;
    into += delimiter.text;
}

Kept kept(const projection::Projection& projection, Range selection) {
    const auto cuts = unpaired(projection, selection.start, selection.end);
    // The break that ends the selection's first line is in the chunks around it (on the text's last line,
    // the one before it).
    const std::string line_end = [&] {
        const auto near = projection.excerpt(projection::At{selection.start});
        return std::string(editing::line_end_at(near.text(), selection.start - near.base()));
    }();
    // What the kept markup is written between is read at the selection's two ends: the line breaks before
    // its start, and the rest of its end's line.
    const std::size_t start = selection.start;
    const std::size_t end = selection.end;
    projection::Excerpt at_start;
    projection::Excerpt at_end;
    if (!cuts.empty()) {
        at_start = projection.excerpt(projection::At{start});
        at_end = projection.excerpt(projection::At{end});
    }
    const auto before_start = [&](std::size_t back) {
        const std::size_t at = start - back;
        if (at >= at_start.base())
            return at_start.text()[at - at_start.base()];
        const auto wider = projection.excerpt(projection::At{at}, projection::At{at}, 0);
        return wider.text()[at - wider.base()];
    };
    const std::size_t start_chunk =
        projection.chunks().empty() ? 0 : projection.chunk_at(projection::At{start});
    Kept result;

    std::size_t next = 0;
    for (; next < cuts.size() && cuts[next].role == Unpaired::Close; ++next)
        push_delimiter(result.before, cuts[next].delimiter, !result.before.empty(), line_end);
    const bool only_closings = next == cuts.size();

    bool opened = false;
    for (std::size_t i = next; i < cuts.size(); ++i) {
        const Cut& cut = cuts[i];
        std::string& after = result.after;
        if (cut.role != Unpaired::Open) {
            push_delimiter(after, cut.delimiter, !after.empty(), line_end);
            continue;
        }
        if (opened) {
            push_delimiter(after, cut.delimiter, false, line_end);
            continue;
        }
        opened = true;
        if (is_tabular(projection, cut.delimiter) && cut.delimiter.chunk > start_chunk &&
            result.before.empty() && after.empty()) {
            if (!starts_with_break(cut.delimiter.text) && start > 0) {
                const bool after_break = before_start(1) == '\n';
                const bool after_blank = after_break && start >= 2 &&
                                         (before_start(2) == '\n' ||
                                          (before_start(2) == '\r' && start >= 3 && before_start(3) == '\n'));
                if (!after_break) {
                    after += line_end;
                    after += line_end;
                } else if (!after_blank) {
                    after += line_end;
                }
            }
            push_delimiter(after, cut.delimiter, false, line_end);
            continue;
        }
        const bool at_line_start = start == 0 || before_start(1) == '\n' || result.before.ends_with('\n');
        if (at_line_start && after.empty() && cut.delimiter.own_line &&
            !starts_with_break(cut.delimiter.text))
            result.own_line = line_end;
        push_delimiter(after, cut.delimiter, !at_line_start && !after.ends_with('\n'), line_end);
    }

    if (!cuts.empty()) {
        const Cut& tail = cuts.back();
        const std::string_view source = at_end.text();
        const std::size_t local_end = end - at_end.base();
        // An environment's body starts on the line after its opening: text left behind a kept opening on
        // its line would be read as the environment's title line (a theorem's first words shown beside its
        // name, or the whole environment shown as source), so it goes to a line of its own.
        if (tail.role == Unpaired::Open && opens_body_line(projection, tail.delimiter) &&
            !is_blank(source.substr(local_end, editing::line_at(source, local_end).end - local_end)))
            result.after += line_end;
        if (tail.role == Unpaired::Close && is_tabular(projection, tail.delimiter) &&
            tail.delimiter.chunk < projection.chunk_at(projection::At{end}) && end < projection.size() &&
            source[local_end] != '\n' && source[local_end] != '\r')
            end_with_blank_line(only_closings ? result.before : result.after, line_end);
    }
    return result;
}

Edit replace_balanced(const projection::Projection& projection, std::size_t start, std::size_t end,
                      std::string_view text) {
    if (auto edit = verb::typed(projection, {start, end}, text))
        return *std::move(edit);
    const Range whole = over_whole_markup(projection, {start, end});
    start = whole.start;
    end = whole.end;
    const Kept markup = kept(projection, {start, end});
    std::string replacement = markup.before;
    std::string_view separator;
    if (keys::in_table_cell(projection, start) && keys::in_table_cell(projection, end)) {
        const auto written = cell::in_cell_text(projection, {start, end}, markup, text);
        replacement += written.text;
        separator = written.separator;
    } else {
        replacement += text;
    }
    // The caret stays before the space that keeps the text apart from what follows it in a cell: the
    // letters typed after a backslash there go into the command's name.
    const std::size_t caret = start + replacement.size();
    replacement += separator;
    // Typed or pasted text at a line's start would otherwise run into a kept `\begin` behind it, which then
    // no longer opens its environment on a line of its own.
    if (!text.empty() && !text.ends_with('\n'))
        replacement += markup.own_line;
    replacement += markup.after;
    return Edit{std::move(replacement), {start, end}, Range::at(caret)};
}

std::optional<Edit> typed(const projection::Projection& projection, Range selection, std::string_view text) {
    if (auto edit = verb::typed(projection, selection, text))
        return edit;
    if (auto edit = table::typed::typed(projection, selection, text))
        return edit;
    if (selection.empty() && !projection.chunks().empty()) {
        const std::size_t chunk = projection.chunk_at(projection::At{selection.start});
        const std::size_t base = projection.chunks()[chunk].start().value();
        const auto view = projection.view(chunk);
        if (selection.start >= base) {
            const std::size_t caret = selection.start - base;
            const auto display = std::ranges::find_if(view->constructs, [&](const projection::Occurrence& o) {
                return o.construct && o.construct->role == ConstructRole::DisplayMath &&
                       o.start.value() < caret && caret < o.end.value();
            });
            if (display != view->constructs.end()) {
                // The placeholder's line is in the chunks around the caret.
                const auto near = projection.excerpt(projection::At{selection.start});
                if (auto edit = editing::fill_body(near.text(), selection.start - near.base(), text))
                    return edit->from(near.base());
            }
        }
    }
    const bool balanced = unpaired(projection, selection.start, selection.end).empty() &&
                          over_whole_markup(projection, selection) == selection;
    if (balanced &&
        (!keys::in_table_cell(projection, selection.start) ||
         !keys::in_table_cell(projection, selection.end) || cell::cell_safe(projection, selection, text)))
        return std::nullopt;
    return replace_balanced(projection, selection.start, selection.end, text);
}

namespace {

/// The cell and row separators of tabulars that the cuts leave without the table around them.
std::vector<const Delimiter*> loose_separators(const projection::Projection& projection,
                                               const std::vector<Cut>& cuts) {
    std::vector<const Delimiter*> separators;
    for (const Cut& cut : cuts) {
        if (cut.role != Unpaired::Separator || !is_tabular(projection, cut.delimiter))
            continue;
        const bool paired = std::ranges::any_of(cuts, [&](const Cut& other) {
            return other.role != Unpaired::Separator && other.delimiter.chunk == cut.delimiter.chunk &&
                   other.delimiter.construct == cut.delimiter.construct;
        });
        if (!paired)
            separators.push_back(&cut.delimiter);
    }
    return separators;
}

/// The cells of `range` as plain text: a tab between cells, a line break between rows, and the blanks around
/// each separator left out.
/// `source` holds the text from `base` on.
void append_cells(std::string& result, std::string_view source, std::size_t base, Range range,
                  const std::vector<const Delimiter*>& separators) {
    constexpr std::string_view blanks = " \t";
    range = {range.start - base, range.end - base};
    std::size_t from = range.start;
    bool first = true;
    for (const Delimiter* separator : separators) {
        std::string_view piece = source.substr(from, separator->range.start - base - from);
        if (!first)
            piece = trim_start(piece, blanks);
        piece = trim_end(piece, blanks);
        result += piece;
        const bool row_break =
            separator->text.contains("\\\\") || separator->text.contains("\\tabularnewline");
        result += row_break ? '\n' : '\t';
        from = separator->range.end - base;
        first = false;
    }
    result += trim_start(source.substr(from, range.end - from), blanks);
}

}  // namespace

std::string fragment(const projection::Projection& projection, std::size_t start, std::size_t end) {
    const auto cuts = unpaired(projection, start, end);
    // A selection that leaves a `\multicolumn` cell from inside its content takes the cell's command along.
    const auto opened = multicolumn_around(projection, start);
    const auto closed = multicolumn_around(projection, end);
    // What is copied lies in the chunks from the selection's first to its last: the selection, the line end
    // at its start, the delimiters it cuts and the cells around its ends. The last line of the text, without
    // a break of its own, takes the one before it, which may lie earlier.
    const auto near = projection.excerpt(projection::At{start}, projection::At{end}, 0);
    const auto holds = [&](const std::optional<CellWrap>& cell) {
        return !cell || (near.holds(cell->opening.start) && near.holds(cell->closing.end));
    };
    const bool held = holds(opened) && holds(closed) &&
                      near.text().find('\n', start - near.base()) != std::string_view::npos;
    const std::string_view text = held ? near.text() : std::string_view(projection.source());
    const std::size_t base = held ? near.base() : 0;
    const auto piece = [&](std::size_t from, std::size_t to) { return text.substr(from - base, to - from); };
    const std::string_view line_end = editing::line_end_at(text, start - base);
    std::string result;

    std::vector<Range> reopened;
    for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
        if (cut->role != Unpaired::Close)
            continue;
        if (const auto open = partner(projection, cut->delimiter.chunk, cut->delimiter.construct, Role::Begin,
                                      cut->delimiter.own_line)) {
            push_delimiter(result, *open, !result.empty(), line_end);
            reopened.push_back(open->range);
        }
    }

    const std::vector<const Delimiter*> separators = loose_separators(projection, cuts);
    const bool leaves_start = separators.empty() && opened && end > opened->content.end;
    const bool leaves_end = separators.empty() && closed && start < closed->content.start;
    if (leaves_start && !std::ranges::any_of(reopened, [&](Range range) {
            return range.start <= opened->opening.start && opened->opening.end <= range.end;
        }))
        result += piece(opened->opening.start, opened->opening.end);
    if (separators.empty()) {
        result += piece(start, end);
    } else {
        append_cells(result, text, base, {start, end}, separators);
    }

    std::vector<Delimiter> closings;
    for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
        if (cut->role != Unpaired::Open)
            continue;
        if (auto close = partner(projection, cut->delimiter.chunk, cut->delimiter.construct, Role::End,
                                 cut->delimiter.own_line))
            closings.push_back(*std::move(close));
    }
    if (leaves_end && !std::ranges::any_of(closings, [&](const Delimiter& closing) {
            return closing.range.start <= closed->closing.start && closed->closing.end <= closing.range.end;
        }))
        result += piece(closed->closing.start, closed->closing.end);
    for (const Delimiter& closing : closings)
        push_delimiter(result, closing, true, line_end);
    return result;
}

}  // namespace quorbin::latex::rules::balance
