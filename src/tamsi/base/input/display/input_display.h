#pragma once

#include "platform/task/task.h"
#include "tamsi/base/input/display/decorations.h"
#include "tamsi/base/input/display/diagnostics.h"
#include "tamsi/base/input/display/display_map.h"
#include "tamsi/base/input/display/line_decorations.h"
#include "tamsi/base/input/editor_style.h"
#include "tamsi/base/input/layout/last_layout.h"
#include "tamsi/base/input/layout/overview_ruler.h"
#include "tamsi/base/input/layout/scroll.h"

namespace quorbin::tamsi::base::input {

class InputBaseState;
struct EditorScrollbarContext;

/// How an input looks, beyond its colours. Notify it after a change.
struct DisplaySettings {
    /// Around the text element. The gutter and the scrollbar reach into it.
    Edges padding;
    bool wrapping_indent = true;
    bool show_whitespace = false;
    bool scrollbar_on_left = false;
    /// The rows that are kept in view around the caret; by default one, or three in a tall input.
    std::optional<size_t> cursor_surrounding_rows;
    /// The rows below the last line of a code editor; by default half its height.
    std::optional<size_t> empty_bottom_rows;
    float gutter_mark_width = 3;
    std::optional<Hsla> folded_line_background;
    /// Draws what stands for the hidden lines at the end of a folded one.
    std::function<Element(size_t line)> fold_placeholder_renderer;
    /// Null for plain numbers.
    std::shared_ptr<const EditorLineNumberRenderer> line_number_renderer;
    /// Draws in place of the scrollbar.
    std::function<Element(const EditorScrollbarContext&, Context&)> scrollbar_renderer;
    /// Render functions see the layout of the frame before. A frame that scrolls, resizes or moves a
    /// selection is therefore followed by another; set this while something that is rendered needs the bare
    /// caret too.
    bool redraw_when_caret_moves = false;
};

/// What the font spans of the wrapper were made from. Edits bring them up to date where they wrote.
struct FontSpanKey {
    uint64_t decorations_revision = 0;
    bool masked = false;

    bool operator==(const FontSpanKey&) const = default;
};

/// How the text of an input is shown: its rows, its annotations, its scroll position and its last layout.
struct InputDisplay {
    explicit InputDisplay(Context&) {}

    DisplaySettings settings;
    InputEditorStyle editor_style;
    /// What is drawn with. Rendering makes it from `editor_style` and the theme.
    InputEditorStyle resolved_editor_style;

    DisplayMap display_map;
    /// Change these four through `decoration_handles.h`.
    Decorations decorations;
    DiagnosticSet diagnostics;
    LineDecorationProviders line_decoration_providers;
    std::shared_ptr<SpacerProvider> spacer_provider;
    ScrollState scroll;
    /// Wraps the rows that a new width left for later once the width holds.
    Task<> rows_left_for_later;

    // The last frame. None before the first.

    std::optional<LastLayout> last_layout;
    /// The text element in the window.
    Bounds input_bounds;
    /// The same, moved by the horizontal scroll offset and the overscroll.
    std::optional<Bounds> last_bounds;
    /// With the padding around it.
    std::optional<Bounds> gutter_bounds;
    std::optional<size_t> last_cursor_offset;
    ScrollOffset last_scroll_offset;

    // Caches.

    /// The display map's `spacers_layout_generation` at which the spacer provider was last asked for every
    /// line. None when it must be asked again.
    std::optional<uint64_t> spacers_revision;
    FontSpanKey font_span_key;
    LongLineCache long_lines;
    /// The version of the wrapper that `longest_line_width` was measured at.
    std::optional<uint64_t> longest_line_key;
    float longest_line_width = 0;
    OverviewRulerRows overview_ruler;
    /// The line numbers of the last frame, by number and whether it was the caret's, ascending.
    std::vector<std::pair<std::pair<size_t, bool>, ShapedLine>> line_numbers;
};

/// Moves decorations, folds and wrapped rows through one batch of edits, empties the diagnostics, and fits an
/// auto-growing input to its new rows. Undo and redo may call it several times over, so the text to go by is
/// that of the batch, not that of the state.
void follow_edits(InputBaseState& state, const EditBatch& batch);

}  // namespace quorbin::tamsi::base::input
