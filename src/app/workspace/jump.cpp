#include "app/workspace/jump.h"

#include "app/visual/editor/editor.h"
#include "app/workspace/language/completions.h"
#include "app/workspace/language/navigation.h"
#include "app/workspace/review/review.h"
#include "app/workspace/source_top.h"
#include "app/workspace/workspace.h"
#include "app/workspace/zotero_picker/offers.h"
#include "latex/document/tex_lines.h"
#include "latex/navigate/navigate.h"
#include "platform/window/context.h"
#include "support/overloaded.h"
#include "support/saturating.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/features/editor_extras.h"
#include "tamsi/base/input/folding.h"
#include "tamsi/base/input/layout/last_layout.h"
#include "tamsi/base/input/layout/scroll.h"
#include "tamsi/base/input/state.h"

#include <cmath>

namespace quorbin::application {

using namespace tamsi::base::input;

namespace jump {

Range range_in(const Rope& text, const JumpTarget& place) {
    auto line_row = [&](std::uint32_t number) {
        return std::min<size_t>(saturating_sub(number, 1), saturating_sub(text.lines_len(), 1));
    };
    return match(
        place, [&](const Line& line) { return Range::at(text.line_start_offset(line_row(line.number))); },
        [&](const Range& range) {
            const size_t start = std::min(range.start, text.size());
            return Range{start, std::clamp(range.end, start, text.size())};
        },
        [&](const PositionRange& span) { return positions_to_range(text, span); },
        [&](const TexLine& line) { return Range::at(latex::tex_line(text, line.number).start); },
        [&](const LogSite& log) {
            const Range line = latex::tex_line(text, log.line);
            return Range::at(line.start + log.site.command_start(text.slice(line)).value_or(0));
        });
}

}  // namespace jump

void Workspace::install_navigation() {
    source.update([&](InputBaseState& editor) {
        Lsp& lsp = extras_of(editor).lsp;
        lsp.completion_provider =
            std::make_shared<language::Completions>(cells, &zotero_picker::with_library_items);
        lsp.definition_provider = std::make_shared<language::Navigation>(cells);
        lsp.hover_provider = std::make_shared<language::Hovers>(cells, review::hovers(*this));
        // It is called while the editor is being updated, so the jump waits until that is over.
        lsp.show_document = [workspace = weak_from(this)](const lsp::ShowDocumentParams& request,
                                                          Context& window) {
            window.defer([workspace, request](Context& window) {
                workspace.update(&Workspace::show_location, request, window);
            });
            return true;
        };
    });
}

void Workspace::show_location(const lsp::ShowDocumentParams& request, Context& window) {
    // The language features name a project file as if the project were the root of the file system.
    if (auto path = latex::navigate::uri_path(request.uri))
        // A definition is gone to for what follows it, which shows below it.
        open_at(SharedString(std::move(*path)), JumpTarget(request.selection), false, window,
                jump::Landing::NearTop);
}

void Workspace::reveal(const JumpTarget& place, jump::Landing landing) {
    // The visual editor follows the caret as it moves, and lands it as the source editor does.
    if (visual && latex_open()) {
        visual_editor.update([&](visual::editor::VisualEditor& editor) {
            editor.land_next_near_top = landing == jump::Landing::NearTop;
        });
    }
    source.update([&](InputBaseState& editor) {
        const Range range = jump::range_in(editor.text(), place);
        const auto first = offset_to_position(editor.text(), range.start).line;
        const auto last = offset_to_position(editor.text(), range.end).line;
        for (auto line = first; line <= last; ++line)
            unfold_at(editor, {line, 0});
        const size_t top = source_top::top_place(editor, std::nullopt).value_or(0);
        const double into_top = source_top::into_top(editor, top);
        set_selected_range_with_direction(editor, range);
        // Placed by the frame among the rows it lays out, rather than at an offset counted now: the rows of
        // the pictures of the formulas above it, which a file just opened gets before its first frame, and
        // lines wrapped anew would push it below the view. The view moves the least that shows it whole, or,
        // for a heading, puts it near the top with the caret's rows of context above it and its text below.
        const size_t head = editor.selections().active().head();
        if (landing == jump::Landing::NearTop) {
            const auto& display = editor.display();
            const float height = display.last_layout ? display.last_layout->line_height : 0;
            const float above =
                height > 0
                    ? cursor_surrounding_padding(editor, display.input_bounds.height(), height) / height
                    : 0;
            request_scroll_to_anchor(editor, {.top = head,
                                              .kept_in_view = head,
                                              .padding_rows = saturating_cast<size_t>(std::round(above))});
        } else {
            request_scroll_to_anchor(editor, {.top = top, .kept_in_view = head, .into_top = into_top});
        }
        editor.display().scroll.pending_reveal = head;
    });
}

void Workspace::show_in_editor(const JumpTarget& place, Context& window, jump::Landing landing) {
    set_main_view(MainView::Editor, window);
    reveal(place, landing);
    restore_editor_focus(window);
}

}  // namespace quorbin::application
