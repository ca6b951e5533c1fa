#pragma once

#include "app/visual/toolbar/refusal.h"
#include "latex/editing/lists.h"
#include "latex/rules/table.h"

#include <algorithm>
#include <optional>
#include <string_view>

// What the toolbar shows at the selection: one snapshot, computed afresh for every render and press.
namespace quorbin::application::visual::toolbar {

/// The alignment of the table column at the caret, as the table menu offers it.
enum class ColumnAlign : std::uint8_t {
    None,      ///< The caret is in no table cell.
    SetWidth,  ///< A column with a set width, which has no alignment to change.
    Left,
    Center,
    Right,
};

struct ToolbarState {
    /// The sectioning command whose source lines hold the caret: "part" to "subparagraph".
    std::optional<std::string_view> heading;
    /// The caret is inside the argument of a `\textbf`, or of a `\textit`.
    bool bold = false;
    bool italic = false;
    /// The innermost itemize or enumerate around the caret.
    std::optional<latex::editing::ListKind> list;
    bool can_indent = false;
    bool can_outdent = false;
    /// Where the selection refuses a block; none when a block may go there.
    std::optional<Place> block_place;
    std::optional<FootnoteRefusal> footnote_refusal;
    ColumnAlign column_align = ColumnAlign::None;
    /// None outside a table cell, or when the table mixes its rules.
    std::optional<latex::rules::table::BorderStyle> borders;
    /// None outside a table cell, or when the table's float has no caption.
    std::optional<latex::rules::table::CaptionPlace> caption;
    /// The caret's chunk is shown as LaTeX.
    bool raw = false;
    bool can_undo = false;
    bool can_redo = false;
    /// The document class has chapters.
    bool has_chapters = false;

    bool in_table() const { return column_align != ColumnAlign::None; }

    friend bool operator==(const ToolbarState&, const ToolbarState&) = default;
};

/// The selection as the source holds it: `tail` stays put, `head` moves.
struct Oriented {
    std::size_t tail = 0;
    std::size_t head = 0;

    std::size_t min() const { return std::min(tail, head); }
    std::size_t max() const { return std::max(tail, head); }
};

ToolbarState toolbar_state(const latex::projection::Projection& projection, Oriented selection, bool can_undo,
                           bool can_redo);

/// Why `selection` may not become a footnote; none for a caret.
std::optional<FootnoteRefusal> footnote_refusal(const latex::projection::Projection& projection,
                                                Range selection);

/// Whether the class is one whose documents have chapters.
bool has_chapters(std::string_view document_class);

}  // namespace quorbin::application::visual::toolbar
