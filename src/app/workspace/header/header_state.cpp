/*
 * Copies what the toolbar shows out of the workspace in one pass, without changing the workspace.
 * A field whose source is absent keeps its default, so two passes over an unchanged workspace give
 * states that compare equal.
 */
#include "app/workspace/header/header_state.h"

#include "app/workspace/compile/pipeline.h"
#include "app/workspace/git/git_view.h"
#include "app/workspace/log_height.h"
#include "app/workspace/palette/palette.h"
#include "app/workspace/workspace.h"

namespace quorbin::application::header {

HeaderState HeaderState::of(const Workspace& workspace) {
    HeaderState state;
    const disk_sync::Document* text = workspace.text_document();
    // A document with a path but no text behind it still gets its name, and counts as saved.
    if (const auto path = path_of(workspace.document()))
        state.document = OpenFile{*path, text && text->dirty};
    if (text && text->encoding != core::text_file::Encoding::Utf8) {
        state.encoding =
            EncodingChip{text->encoding, text->refused ? std::optional(text->refused->ch) : std::nullopt};
    }
    if (text && text->save_failed)
        state.save_error = text->save_failed->message;

    state.status = compile::status(workspace);
    state.compiling = compile::is_running(workspace);
    state.auto_compile = compile::auto_compile(workspace);
    state.review = workspace.side_panel() == SidePanel::Review;
    state.symbols = palette::symbols_open(workspace);
    state.history = workspace.main_view() == MainView::History;
    state.git = workspace.main_view() == MainView::Git;
    state.git_changes = git::changed_files(workspace)->size();
    state.visual_available = workspace.latex_open();
    state.visual = workspace.visual_mode();
    const auto& outcome = compile::outcome(workspace);
    // Without a report, both counts stay 0.
    const auto* report = outcome ? outcome->report() : nullptr;
    if (report) {
        const CardCounts counts = card_counts(**report);
        state.errors = counts.errors;
        state.warnings = counts.warnings;
    }
    // Needs `compiling` set above: a new run hides the failure of the one before. An outcome that
    // holds a string is the one that ended without a report.
    state.failed = !state.compiling && outcome && std::holds_alternative<SharedString>(outcome->value);
    return state;
}

}  // namespace quorbin::application::header
