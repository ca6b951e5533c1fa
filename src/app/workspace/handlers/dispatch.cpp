/*
 * Binds the workspace's actions to the code that carries them out, by chaining handlers onto the
 * root element. Small factories make the handlers that need a fixed value, such as a layout, a
 * font step or an export flavour, while many other actions go straight to a feature's function.
 * Text commands take one more step: they hand Workspace::edit_selection a kind and a function that
 * turns the text and the selection into an edit. Nothing is stored here beyond the values the
 * handlers capture.
 */
#include "app/workspace/handlers/dispatch.h"

#include "app/common/engine_choices.h"
#include "app/common/workspace_actions.h"
#include "app/pdf_view/actions.h"
#include "app/pdf_view/colours.h"
#include "app/pdf_view/pdf_view.h"
#include "app/visual/editor/actions.h"
#include "app/visual/editor/editor.h"
#include "app/workspace/compile/pdf_sync.h"
#include "app/workspace/compile/pipeline.h"
#include "app/workspace/fold/fold.h"
#include "app/workspace/goto_line/goto_line.h"
#include "app/workspace/handlers/handlers.h"
#include "app/workspace/history/history.h"
#include "app/workspace/palette/palette.h"
#include "app/workspace/pdf_window/pdf_window.h"
#include "app/workspace/review/review.h"
#include "app/workspace/search/search.h"
#include "app/workspace/sidebar/sidebar.h"
#include "app/workspace/word_count/word_count.h"
#include "app/workspace/workspace.h"
#include "app/workspace/zip_export/export_commands.h"
#include "app/workspace/zotero_picker/picker.h"
#include "latex/editing/edit.h"
#include "latex/editing/format.h"
#include "latex/editing/line_commands.h"
#include "latex/rules/commands.h"
#include "platform/element/div.h"
#include "platform/window/context.h"

namespace quorbin::application::handlers {

namespace editing = latex::editing;

namespace {

// How the visual editor's rules treat a command on the selection.
using Checks = latex::rules::balance::commands::CommandKind;
// The workspace has its own type for the kind of a command, so the rules' values are cast to it.
// The two must keep the same numbering for the casts to hold.
constexpr auto line_comment = static_cast<Workspace::CommandKind>(Checks::LineCommand);
constexpr auto inline_format = static_cast<Workspace::CommandKind>(Checks::Emphasis);

// Has the same parameters and result as the function that format_with returns, so either can be
// handed to `edit` below.
Result<editing::Edit> comment(std::string_view text, Range selection) {
    return editing::toggle_comment(text, selection);
}

// The returned function keeps a view of `command` and not a copy, so the characters must outlive
// the handler. The string literals passed below do; a temporary string would not.
Workspace::EditFunction format_with(std::string_view command) {
    return [command](std::string_view text, Range selection) {
        return editing::toggle_format(text, selection, command);
    };
}

/// Shows `view` in the main area, or the editor again if it shows already.
void toggle_main_view(Workspace& workspace, MainView view, Context& context) {
    // Asking for History while Git shows switches to History; asking for it again goes back to the
    // editor.
    workspace.set_main_view(workspace.main_view() == view ? MainView::Editor : view, context);
}

// Takes the action itself, because the chosen engine travels in it. The other project settings are
// left as they are.
void set_engine(Workspace& workspace, const SetEngine& chosen, Context& context) {
    workspace.update_settings([&](core::ProjectSettings& settings) { settings.engine = chosen.engine; },
                              context);
}

}  // namespace

// `root` is taken by value, filled by the chain and moved out, so the caller must use the returned
// element.
Div with_workspace_actions(Div root, Workspace& workspace, Context& context) {
    auto on = [&](auto f) { return context.listener(&workspace, std::move(f)); };
    // The handler passes `function` on without moving it out, since one handler serves the action
    // each time it is triggered.
    auto edit = [&](Workspace::CommandKind kind, Workspace::EditFunction function) {
        return on([kind, function = std::move(function)](Workspace& self, Context& context) {
            self.edit_selection(kind, function, context);
        });
    };
    // The chosen value is captured by copy, as in the two factories below: the handler runs long
    // after this function's parameters are gone.
    auto layout = [&](ViewLayout chosen) {
        return on([chosen](Workspace& self, Context& context) { set_layout(self, chosen, context); });
    };
    // `step` is in points and may be negative: FontBigger passes 1 and FontSmaller passes -1.
    auto font = [&](float step) {
        return on([step](Workspace& self, Context& context) { change_font_size(self, step, context); });
    };
    auto export_as = [&](zip_export::Flavour flavour) {
        return on(
            [flavour](Workspace& self, Context& context) { zip_export::export_zip(self, flavour, context); });
    };
    // Kept in a variable because two actions share it, Recompile and SaveAndRecompile. It is
    // passed as a copy both times, so neither registration empties it for the other.
    auto recompile = on([](Workspace& self, Context& context) { compile::recompile(self, context); });
    return std::move(root)
        .on_action<Recompile>(recompile)
        .on_action<StopCompile>(on([](Workspace& self) { compile::stop_compile(self); }))
        .on_action<SetEngine>(on(&set_engine))
        .on_action<NewFile>(on(&sidebar::ask_new_file))
        .on_action<SetAsMain>(on(&set_as_main))
        .on_action<ShowWordCount>(on(&word_count::show_word_count))
        .on_action<OpenProjectSettings>(on(&open_settings))
        .on_action<ExportSourceZip>(export_as(zip_export::Flavour::Sources))
        .on_action<ExportForArxiv>(export_as(zip_export::Flavour::Arxiv))
        .on_action<ClearCachedFiles>(on(&zip_export::ask_clear_cache))
        .on_action<ToggleAutoCompile>(on(&toggle_auto_compile))
        .on_action<search::FindInProject>(on(&search::toggle_search))
        .on_action<zotero_picker::CiteFromZotero>(on(&zotero_picker::open_zotero_picker))
        .on_action<palette::ToggleSymbols>(on(&palette::toggle_symbols))
        .on_action<GoToLine>(on(&goto_line::open))
        .on_action<ToggleFold>(on(&fold::toggle_fold))
        .on_action<FoldAll>(on(&fold::fold_all))
        .on_action<UnfoldAll>(on(&fold::unfold_all))
        .on_action<pdf_view::SavePdfAs>(
            on([](Workspace& self) { self.pdf.update(&pdf_view::PdfView::save_as); }))
        .on_action<pdf_view::FindInPdf>(on(&pdf_window::find_in_pdf))
        .on_action<pdf_view::ToggleDarkPages>([] { pdf_view::colours::toggle_dark_pages(); })
        .on_action<GoToPdf>(on(&go_to_pdf))
        .on_action<GoToCode>(on(&compile::go_to_code))
        .on_action<RecompileFromScratch>(on(&compile::recompile_from_scratch))
        .on_action<SaveAndRecompile>(recompile)
        .on_action<Bold>(edit(inline_format, format_with("textbf")))
        .on_action<Italic>(edit(inline_format, format_with("textit")))
        .on_action<ToggleComment>(edit(line_comment, comment))
        .on_action<visual::editor::ToggleVisual>(on(&Workspace::toggle_visual))
        .on_action<visual::editor::EditAsLatex>(on([](Workspace& self) {
            // The raw form belongs to the visual editor, so the action does nothing while the
            // plain source is shown.
            if (!self.source_shown())
                self.visual_editor.update(&visual::editor::VisualEditor::toggle_raw);
        }))
        .on_action<SideBySide>(layout(ViewLayout::SideBySide))
        .on_action<EditorOnly>(layout(ViewLayout::Editor))
        .on_action<PdfOnly>(layout(ViewLayout::Pdf))
        .on_action<DetachPdf>(on(&pdf_window::detach_pdf))
        .on_action<AttachPdf>(on(&pdf_window::attach_pdf))
        .on_action<ToggleFileTree>(on(&toggle_file_tree))
        .on_action<ToggleOutline>(on(&toggle_outline))
        .on_action<ToggleLogs>(on(&toggle_logs))
        .on_action<AddComment>(on(&review::add_comment))
        .on_action<ShowReview>(on(&review::toggle_review))
        .on_action<FontBigger>(font(1))
        .on_action<FontSmaller>(font(-1))
        .on_action<FontReset>(on(&reset_font_size))
        .on_action<ShowHistory>(
            on([](Workspace& self, Context& context) { toggle_main_view(self, MainView::History, context); }))
        .on_action<LabelVersion>(on(&history::label_version))
        .on_action<ShowGit>(
            on([](Workspace& self, Context& context) { toggle_main_view(self, MainView::Git, context); }));
}

}  // namespace quorbin::application::handlers
