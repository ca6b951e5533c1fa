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

/// The start of the line below an environment's `\end` when `spot` stands at that line and a float may go
/// there. Such a spot, as the end of a proof whose one paragraph stands on its title's line, is judged by
/// that line or by the heading after it, which take no block, though a float may stand below the environment.
std::optional<size_t> below_environment_end(std::string_view text, const latex::figures::Places& places,
                                            Range spot) {
    if (!spot.empty() || spot.start > text.size())
        return std::nullopt;
    const size_t at = text.find_first_not_of(" \t", spot.start);
    if (at == std::string_view::npos || !text.substr(at).starts_with("\\end{"))
        return std::nullopt;
    const size_t line_feed = text.find('\n', at);
    const size_t below = line_feed == std::string_view::npos ? text.size() : line_feed + 1;
    if (!places.takes(Range::at(below)))
        return std::nullopt;
    return below;
}

/// Whether `spot` stands before a list item's `\item`, where the caret cannot: selecting it lands after the
/// label, and a float put in there would part the item's number from its text. The float goes at the spot
/// itself, in the source, after the text of the item above.
bool before_item_label(std::string_view text, const latex::figures::Places& places, Range spot,
                       Range landed) {
    if (!spot.empty() || landed.start <= spot.start || spot.start > text.size())
        return false;
    const size_t at = text.find_first_not_of(" \t", spot.start);
    return at != std::string_view::npos && at < landed.start && text.substr(at).starts_with("\\item") &&
           places.takes(spot);
}

}  // namespace

ToolbarState toolbar_state(const VisualEditor& editor) {
    const auto& active = editor.source->selections().active();
    const auto& history = editor.source->buffer().history();
    return toolbar_state(editor.projection, {active.anchor(), active.head()}, history.can_undo(),
                         history.can_redo());
}

void show_refused(VisualEditor& editor, bool block, std::string message, Context& context) {
    if (block) {
        if (const auto place = refused_place(editor.projection, editor.selection()))
            return say_refused(block_refused_text(*place), context);
    }
    tamsi::push_notification(context, tamsi::Notification(std::move(message)));
}

std::optional<FloatPlace> place_float(VisualEditor& editor, Context& context) {
    editor.sync(SyncReason::Internal);
    const Range selection = editor.selection();
    const std::string text = editor.projection.source();
    const latex::figures::Places places(text);
    const auto place = refused_place(editor.projection, selection);

    const auto chunks = editor.projection.chunks();
    const bool in_raw_chunk =
        !chunks.empty() && editor.projection.raw_chunk() ==
                               chunks[editor.projection.chunk_at(latex::projection::At{selection.start})].id;
    if (place && place->is(Place::Kind::Source) && !in_raw_chunk) {
        const auto spot = places.spot(selection.start, selection.end, false);
        return FloatPlace{spot.range, spot.multicols, true};
    }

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
        editor.select(spot.range.start, spot.range.end, editor::CaretIntent::reset());
        const Range landed = editor.selection();
        if (before_item_label(text, places, spot.range, landed)) {
            restore();
            return FloatPlace{spot.range, spot.multicols, true};
        }
        auto refused = commands::block_refusal(editor.projection, landed);
        if (!refused)
            return FloatPlace{landed, spot.multicols, false};
        if (const auto below = below_environment_end(text, places, spot.range)) {
            restore();
            return FloatPlace{Range::at(*below), places.is_in_multicols(*below), true};
        }
        refusal = std::move(refused);
    }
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
    if (place->in_source) {
        auto made =
            latex::rules::table::wrap(editor.projection.source(), place->range, rows, columns, environment);
        if (!made)
            return tamsi::push_notification(context, tamsi::Notification(made.error().message()));
        return editor.apply(*made, context);
    }
    editor.sync(SyncReason::Internal);
    const Range selection = editor.selection();
    const auto outcome =
        commands::command(editor.projection, selection.start, selection.end, CommandKind::WrapBlock,
                          [&](std::string_view text, Range range) {
                              return latex::rules::table::wrap(text, range, rows, columns, environment);
                          });
    if (const auto* refusal = outcome.refusal())
        return show_refused(editor, true, *refusal, context);
    if (const auto* edit = outcome.as_edit())
        editor.apply(*edit, context);
}

void table_command(VisualEditor& editor, const latex::rules::table::TableCommand& command, Context& context) {
    editor.sync(SyncReason::Internal);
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
    if (const auto* refusal = outcome.refusal())
        show_refused(editor, kind < CommandKind::Insert, *refusal, context);
    else if (const auto* edit = outcome.as_edit())
        editor.apply(*edit, context);
    context.focus(editor.focus);
}

}  // namespace quorbin::application::visual::toolbar
