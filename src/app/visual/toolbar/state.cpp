/*
 * Reads a projection of the document and a selection into one ToolbarState. toolbar_state drives
 * the rest: it copies the undo flags, stops there if the projection has no chunks, and then fills
 * the other fields from helpers that look either at the caret or at the ordered selection. The
 * helpers keep nothing between calls, and a field that none of them sets holds its default, which
 * stands for "does not apply here". footnote_refusal and has_chapters can also be called on their
 * own.
 */
#include "app/visual/toolbar/state.h"

#include "latex/editing/list_scopes.h"
#include "latex/projection/projection.h"
#include "latex/rules/borders.h"
#include "latex/rules/cut.h"
#include "latex/rules/keys.h"

#include <algorithm>
#include <array>

namespace quorbin::application::visual::toolbar {
namespace {

using latex::projection::ConstructRole;
using latex::projection::Local;
using latex::projection::Occurrence;
using latex::projection::Projection;
namespace table = latex::rules::table;

// Indexed by the `number` of a heading construct, so the order matters: 2 gives "section".
// heading_label in tools.cpp compares against the same spellings. ToolbarState::heading keeps a
// view of these literals, which live as long as the program.
constexpr std::array<std::string_view, 7> level_names = {
    "part", "chapter", "section", "subsection", "subsubsection", "paragraph", "subparagraph",
};

// Matched whole and by case; a class that is not listed, such as "article", counts as having no
// chapters.
constexpr std::array<std::string_view, 9> chapter_classes = {
    "book", "report", "memoir", "jsbook", "scrbook", "amsbook", "ctexrep", "scrreprt", "ctexbook",
};

constexpr std::uint8_t footnote_mode = 3;

/// The lines of a construct, from the start of its first to the line feed that ends its last, both included.
bool on_lines_of(std::string_view text, const Occurrence& occurrence, Local offset) {
    // The search stops short of the construct's start, so one that opens its line gets its own
    // start as `first`. In "ab\n\section{x}\ncd" the heading spans 3 to 14: `first` is 3 and
    // `last` is 14, so offset 14 is on its lines and 15 is not.
    const auto before = slice_to(text, occurrence.start.value()).rfind('\n');
    const std::size_t first = before == std::string_view::npos ? 0 : before + 1;
    // On a last line with no line feed, the end of the text closes the line, so a caret at the
    // very end still counts.
    const auto after = text.find('\n', std::min<std::size_t>(occurrence.end.value(), text.size()));
    const std::size_t last = after == std::string_view::npos ? text.size() : after;
    return first <= offset.value() && offset.value() <= last;
}

/// Whether a heading, a figure or a table lies wholly inside `selection`.
bool holds_block(const Projection& projection, Range selection) {
    // The two ends may fall in different chunks, so each chunk from the first to the last is
    // searched, both included.
    const std::size_t first = projection.chunk_at(latex::projection::At{selection.start});
    const std::size_t last = projection.chunk_at(latex::projection::At{selection.end});
    for (std::size_t chunk = first; chunk <= last && chunk < projection.chunks().size(); ++chunk) {
        // Constructs are placed relative to their chunk and the selection relative to the
        // document, so the base is added before comparing.
        const std::size_t base = projection.chunks()[chunk].start().value();
        for (const auto& occurrence : projection.view(chunk)->constructs) {
            if (!occurrence.construct)
                continue;
            if (occurrence.construct->role != ConstructRole::Heading && !occurrence.construct->is_float())
                continue;
            // Touching ends count as inside. With a base of 100, a construct at 5 to 20 is held by
            // the selection 105 to 120, but not by 106 to 120.
            if (base + occurrence.start.value() >= selection.start &&
                base + occurrence.end.value() <= selection.end)
                return true;
        }
    }
    return false;
}

// The two special codes are tested before the cast to Align. None is what in_table() reads as
// "outside a table", so a cell whose code matches no case must still give another value, here
// SetWidth.
ColumnAlign column_align_at(const Projection& projection, std::size_t head) {
    const auto code = table::column_align(projection, head);
    if (code == table::no_cell)
        return ColumnAlign::None;
    if (code == table::set_width)
        return ColumnAlign::SetWidth;
    switch (static_cast<latex::projection::table::Align>(code)) {
    case latex::projection::table::Align::Left: return ColumnAlign::Left;
    case latex::projection::table::Align::Center: return ColumnAlign::Center;
    case latex::projection::table::Align::Right: return ColumnAlign::Right;
    }
    return ColumnAlign::SetWidth;
}

/// The border style and the caption place of the table whose cell holds `head`.
void read_table(const Projection& projection, std::size_t head, ToolbarState& state) {
    // Each early return leaves both the borders and the caption unset.
    const auto context = latex::rules::keys::context(projection, head);
    if (!context)
        return;
    const auto* where = std::get_if<latex::projection::leaf_role::Cell>(&context->role);
    if (!where)
        return;
    const auto place = table::cell(projection, context->chunk, *where);
    if (!place || !place->table)
        return;
    // The result is a bare number; one above NoBorders names no style, so the field stays empty
    // rather than taking a bad enum value. The caption place below is guarded the same way.
    const auto style = table::borders::border_of(place->chunk_text, place->table->table);
    if (style <= static_cast<std::uint8_t>(table::BorderStyle::NoBorders))
        state.borders = static_cast<table::BorderStyle>(style);
    const auto found = table::caption::find_caption(projection, context->chunk, place->table->table);
    if (found.place <= static_cast<std::uint8_t>(table::CaptionPlace::Below))
        state.caption = static_cast<table::CaptionPlace>(found.place);
}

/// Bold, italic, the heading and the list at the caret, from the constructs of its chunk.
void read_constructs(const Projection& projection, std::size_t chunk, Local caret, ToolbarState& state) {
    const std::string_view text = projection.text(chunk);
    const auto view = projection.view(chunk);
    const Occurrence* list = nullptr;
    // The heading whose row holds the caret, though the caret may stand on a later line that the heading's
    // row takes in (a block passed over that begins on the heading's line).
    const latex::projection::Leaf* heading_leaf = nullptr;
    // The prose after a heading on its line is the paragraph that TeX begins there, though on the same line.
    bool in_prose = false;
    // The owner is used only if it lies in this chunk, because its leaf number indexes this
    // chunk's leaves.
    if (const auto owner = projection.owner(projection.chunks()[chunk].at(caret));
        owner && owner->chunk == chunk) {
        const auto& leaf = view->leaves[owner->leaf];
        if (leaf.is<latex::projection::leaf_role::Heading>())
            heading_leaf = &leaf;
        in_prose = leaf.is<latex::projection::leaf_role::Paragraph>();
    }
    // Tests where the construct starts, not where the caret is: the caret's leaf is already known
    // to be a heading. The leaf's end is excluded.
    const auto heads_row = [&](const Occurrence& occurrence) {
        return heading_leaf && heading_leaf->source.start <= occurrence.start &&
               occurrence.start < heading_leaf->source.end;
    };
    for (const auto& occurrence : view->constructs) {
        const auto* construct = occurrence.construct;
        if (!construct)
            continue;
        switch (construct->role) {
        case ConstructRole::TextStyle:
            // Both ends of the group count. The loop goes on after a match, so italic nested in
            // bold sets both flags.
            if (occurrence.group && occurrence.group->start <= caret && caret <= occurrence.group->end) {
                if (construct->key.name == "textbf")
                    state.bold = true;
                else if (construct->key.name == "textit")
                    state.italic = true;
            }
            break;
        case ConstructRole::Heading:
            // The bound keeps the index inside level_names. In "\section{A} Text", a caret in the
            // title reports the section, while one in "Text" is on the same line but in prose past
            // the heading's end, so it does not.
            if (construct->number < level_names.size() &&
                ((on_lines_of(text, occurrence, caret) && !(in_prose && caret >= occurrence.end)) ||
                 heads_row(occurrence)))
                state.heading = level_names[construct->number];
            break;
        case ConstructRole::List:
            // The list that starts latest among those around the caret is the innermost: with
            // lists at 0 to 90 and 20 to 60, a caret at 30 picks the second. Lists numbered above
            // 1 are passed over, so a caret in one reports the nearest itemize or enumerate
            // outside it.
            if (construct->number <= 1 && occurrence.start <= caret && caret <= occurrence.end &&
                (!list || occurrence.start >= list->start))
                list = &occurrence;
            break;
        default: break;
        }
    }
    if (list)
        state.list = list->construct->number == 0 ? latex::editing::ListKind::Itemize
                                                  : latex::editing::ListKind::Enumerate;
}

}  // namespace

bool has_chapters(std::string_view document_class) {
    return std::ranges::find(chapter_classes, document_class) != chapter_classes.end();
}

// The checks run in order and the first that objects gives the reason: the place, then what the
// selection cuts through, then whole blocks inside it.
std::optional<FootnoteRefusal> footnote_refusal(const Projection& projection, Range selection) {
    if (selection.empty())
        return std::nullopt;
    // Only the end of the selection is asked about, as an empty range.
    const auto place = refused_place(projection, Range::at(selection.end));
    if (place) {
        using Kind = Place::Kind;
        // These places do not stop a footnote by themselves, but the selection must still pass the
        // checks below. A refusal of another kind is returned at once.
        const bool passes = place->is(Kind::Float) || place->is(Kind::Source) || place->is(Kind::Here) ||
                            place->is(Kind::TableCell) ||
                            (place->is(Kind::CardHeader) && !place->is_label_header());
        if (!passes)
            return FootnoteRefusal::at(*place);
    }
    switch (latex::rules::cut::cut(projection, selection, footnote_mode)) {
    case latex::rules::cut::cuts_markup: return FootnoteRefusal::of(FootnoteRefusal::Reason::Pieces);
    case latex::rules::cut::spans_items: return FootnoteRefusal::of(FootnoteRefusal::Reason::ListItems);
    default: break;
    }
    if (holds_block(projection, selection))
        return FootnoteRefusal::of(FootnoteRefusal::Reason::Blocks);
    return std::nullopt;
}

ToolbarState toolbar_state(const Projection& projection, Oriented selection, bool can_undo, bool can_redo) {
    ToolbarState state;
    state.can_undo = can_undo;
    state.can_redo = can_redo;
    const auto chunks = projection.chunks();
    // The lookups below index `chunks`, so they need at least one. Only the undo flags are set in
    // this case.
    if (chunks.empty())
        return state;

    // As Tab and Shift+Tab read them: a list that runs across chunks may hold a paragraph's lines too.
    const auto moves = projection.item_moves(latex::projection::At{selection.min()});
    // Indenting is read at the selection's start, whereas the heading, list and table are read at
    // `head`. With tail 10 and head 40, that means offsets 10 and 40.
    state.can_indent = moves.indent;
    state.can_outdent = moves.outdent;

    const std::size_t head = selection.head;
    const std::size_t chunk = projection.chunk_at(latex::projection::At{head});
    const Local caret = projection.local(chunk, latex::projection::At{head});

    state.raw = projection.raw_chunk() == chunks[chunk].id;
    state.column_align = column_align_at(projection, head);
    read_table(projection, head, state);
    // A selection made backwards has its head first, so the ends are put in order: tail 40 and
    // head 10 give 10 to 40.
    const Range range{selection.min(), selection.max()};
    state.block_place = refused_place(projection, range);
    state.footnote_refusal = footnote_refusal(projection, range);
    read_constructs(projection, chunk, caret, state);
    const auto& document_class = projection.declared().document_class;
    state.has_chapters = document_class && has_chapters(*document_class);
    return state;
}

}  // namespace quorbin::application::visual::toolbar
