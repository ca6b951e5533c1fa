/*
 * Turns toolbar requests into edits of the visual editor's source. A command first syncs the
 * editor, then reads the selection and asks the LaTeX rules for an outcome, which carries a
 * refusal to show or an edit to apply. Putting in a table takes one step more: it looks for a spot
 * that accepts a float, moves the selection there, and either runs the checked command on it or
 * wraps the source text directly. Figure and link requests edit nothing here: they pass to
 * handlers held by the toolbar, deferred until the current update is over.
 */
#include "app/visual/toolbar/commands.h"

#include "app/visual/editor/editor.h"
#include "app/visual/toolbar/toolbar.h"
#include "latex/editing/edit.h"
#include "latex/figures/drop.h"
#include "platform/window/context.h"
#include "tamsi/base/input/buffer/undo_manager.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::application::visual::toolbar {
namespace {

using editor::SyncReason;
using editor::VisualEditor;
namespace commands = latex::rules::balance::commands;

}  // namespace

// Passes anchor and head apart instead of a sorted range, so the overload still knows which end of
// the selection is the moving one.
ToolbarState toolbar_state(const VisualEditor& editor) {
    const auto& active = editor.source->selections().active();
    const auto& history = editor.source->buffer().history();
    return toolbar_state(editor.projection, {active.anchor(), active.head()}, history.can_undo(),
                         history.can_redo());
}

void show_refused(VisualEditor& editor, bool block, std::string message, Context& context) {
    // The caller's message is dropped only when the current selection is itself in a place that
    // refuses blocks. With `block` set but no such place, the code falls through to the ordinary
    // notification.
    if (block) {
        if (const auto place = refused_place(editor.projection, editor.selection()))
            return say_refused(block_refused_text(*place), context);
    }
    tamsi::push_notification(context, tamsi::Notification(std::move(message)));
}

std::optional<FloatPlace> place_float(VisualEditor& editor, Context& context) {
    // Selection, source text and projection are all read after this sync, because the offsets of
    // one are used to index the others below.
    editor.sync(SyncReason::Internal);
    const Range selection = editor.selection();
    const std::string text = editor.projection.source();
    const latex::figures::Places places(text);
    const auto place = refused_place(editor.projection, selection);

    const auto chunks = editor.projection.chunks();
    // The test for an empty chunk list must come first: without a chunk there is nothing for
    // `chunk_at` to find, and the index would be out of range.
    const bool in_raw_chunk =
        !chunks.empty() && editor.projection.raw_chunk() ==
                               chunks[editor.projection.chunk_at(latex::projection::At{selection.start})].id;
    // LaTeX source shown outside the raw chunk takes the float straight into its text, at the one
    // spot `places` names, and the selection is not moved. Inside the raw chunk the ordinary
    // search below runs instead.
    if (place && place->is(Place::Kind::Source) && !in_raw_chunk) {
        const auto spot = places.spot(selection.start, selection.end, false);
        return FloatPlace{spot.range, spot.multicols, true};
    }

    // The search tries spots by really selecting them, so the raw chunk, goal, side and both
    // selection ends are kept here to undo a failed try.
    const auto saved = editor.saved_caret();
    std::optional<std::string> refusal;
    // A float put in at a bare caret would cut its paragraph, or a word, in two: a caret only offers the
    // edges of its paragraph, as in the source editor. A selection may still be replaced where it stands.
    const bool offer_selection = !place && !selection.empty();
    const auto restore = [&] {
        editor.projection.set_raw_chunk(saved.raw);
        editor.goal = saved.goal;
        editor.after = saved.after;
        editor.select(saved.anchor, saved.head, editor::CaretIntent::keep());
    };
    for (const auto& spot : places.spots(selection.start, selection.end, offer_selection)) {
        // The caret stands neither between an environment's `\end` and what follows it, where it shows the
        // heading or block below, nor before an item's label, where it lands after the label, which would
        // part the item's number from its text: the float goes into the source at the spot itself.
        if (spot.edge != latex::figures::Edge::Block) {
            // An earlier turn of the loop may have moved the selection to a spot that was refused,
            // so it is put back before the source spot is returned.
            restore();
            return FloatPlace{spot.range, spot.multicols, true};
        }
        // The editor may settle the selection elsewhere than asked. The block check and the
        // returned range therefore both use where it landed, not `spot.range`.
        editor.select(spot.range.start, spot.range.end, editor::CaretIntent::reset());
        const Range landed = editor.selection();
        auto refused = commands::block_refusal(editor.projection, landed);
        if (!refused)
            return FloatPlace{landed, spot.multicols, false};
        // Each refused spot overwrites the one before, so the sentence shown at the end belongs to
        // the last spot tried.
        refusal = std::move(refused);
    }
    // Restoring comes before showing the refusal, since `show_refused` looks up the place at the
    // editor's current selection and would otherwise describe the last spot tried.
    restore();
    if (refusal)
        show_refused(editor, true, *std::move(refusal), context);
    return std::nullopt;
}

void insert_table(VisualEditor& editor, std::size_t rows, std::size_t columns, Context& context) {
    const auto place = place_float(editor, context);
    if (!place)
        return;
    const latex::editing::FloatEnv environment{place->multicols};
    // A source spot is wrapped on the raw text, without the projection's command checks, which
    // would judge the selection and not `place->range`.
    if (place->in_source) {
        auto made =
            latex::rules::table::wrap(editor.projection.source(), place->range, rows, columns, environment);
        if (!made)
            return tamsi::push_notification(context, tamsi::Notification(made.error().message()));
        return editor.apply(*made, context);
    }
    // `place_float` may have moved the selection, so the editor is synced again and the range is
    // read afresh for the checked command.
    editor.sync(SyncReason::Internal);
    const Range selection = editor.selection();
    const auto outcome =
        commands::command(editor.projection, selection.start, selection.end, CommandKind::WrapBlock,
                          [&](std::string_view text, Range range) {
                              return latex::rules::table::wrap(text, range, rows, columns, environment);
                          });
    if (const auto* refusal = outcome.refusal())
        return show_refused(editor, true, *refusal, context);
    // An outcome that is neither a refusal nor an edit changes nothing and shows nothing.
    if (const auto* edit = outcome.as_edit())
        editor.apply(*edit, context);
}

void table_command(VisualEditor& editor, const latex::rules::table::TableCommand& command, Context& context) {
    editor.sync(SyncReason::Internal);
    // The table command works at the head of the selection alone; a selected range does not widen
    // it to more rows or columns.
    const auto outcome =
        latex::rules::table::command(editor.projection, editor.source->selections().active().head(), command);
    if (const auto* refusal = outcome.refusal())
        return tamsi::push_notification(context, tamsi::Notification(*refusal));
    if (const auto* edit = outcome.as_edit())
        editor.apply(*edit, context);
}

void request_figure(VisualEditor& editor, FigureRequest request, Context& context) {
    if (!editor.toolbar->on_figure)
        return;
    // The handler is copied into the closure, so the deferred call does not reach back through the
    // editor or its toolbar.
    context.defer(
        [handler = editor.toolbar->on_figure, request](Context& context) { handler(request, context); });
}

void request_link(VisualEditor& editor, Context& context) {
    if (!editor.toolbar->on_link)
        return;
    context.defer([handler = editor.toolbar->on_link](Context& context) { handler(context); });
}

void run(VisualEditor& editor, CommandKind kind, commands::Command command, Context& context) {
    editor.sync(SyncReason::Internal);
    const Range selection = editor.selection();
    const auto outcome = commands::command(editor.projection, selection.start, selection.end, kind, command);
    // Kinds declared before `CommandKind::Insert` count as block commands here and may get the
    // sentence that names the place. A new kind's position in that enum thus decides how its
    // refusals are worded.
    if (const auto* refusal = outcome.refusal())
        show_refused(editor, kind < CommandKind::Insert, *refusal, context);
    else if (const auto* edit = outcome.as_edit())
        editor.apply(*edit, context);
    // Focus returns to the editor after a refusal as well as after an edit.
    context.focus(editor.focus);
}

}  // namespace quorbin::application::visual::toolbar
