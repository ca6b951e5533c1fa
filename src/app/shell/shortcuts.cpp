/*
 * Lists the keyboard shortcuts from the key map in use and draws them in a dialog of three
 * columns. A fixed catalog gives the titles, the wording and the order, while the keys are looked
 * up afresh on each call, so a changed binding needs no change here. Bound actions of the program
 * that the catalog leaves out are added under "Other", with labels made from their names. The
 * dialog takes the finished list once, when it opens, and only lays it out after that.
 */
#include "app/shell/shortcuts.h"

#include "app/common/app_actions.h"
#include "app/common/workspace_actions.h"
#include "app/pdf_view/actions.h"
#include "app/preferences/preferences_dialog.h"
#include "app/visual/editor/actions.h"
#include "app/visual/paste/paste.h"
#include "app/workspace/insert/insert.h"
#include "app/workspace/palette/palette.h"
#include "app/workspace/search/search.h"
#include "platform/window/app.h"
#include "support/ascii.h"
#include "support/unicode.h"
#include "tamsi/base/input/actions.h"
#include "tamsi/component/controls/kbd.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::application::shortcuts {

using namespace tamsi;
namespace input = base::input;

namespace {

// The label is only a view, so the text behind it must outlive the entry. String literals do.
struct Entry {
    std::string_view label;
    AnyAction action;
    /// Whose keys this entry leaves to it, as one keystroke may do either depending on the editor.
    std::optional<AnyAction> except = {};
};

// The column runs from 0 to 2, as the dialog draws no others. Groups that share a column stand
// below each other in catalog order.
struct Group {
    std::string_view title;
    int column;
    std::vector<Entry> entries;
};

// Taken from the insert items themselves, so that the labels here are the ones those items carry.
std::vector<Entry> insert_entries() {
    std::vector<Entry> entries;
    for (insert::Item& item : insert::items())
        entries.push_back({item.label, std::move(item.action)});
    return entries;
}

// An entry without a key does no harm, as it is left out of the list later. "Paste" names the
// plain-text paste as its exception, because the editors may give one keystroke to either, and
// that key should stand in one row only.
std::vector<Group> catalog() {
    return {
        {"File",
         0,
         {
             {"New file", NewFile{}},
             {"Save and Recompile", SaveAndRecompile{}},
             {"Close file", CloseFile{}},
             {"Close window", CloseWindow{}},
             {"Save PDF as", pdf_view::SavePdfAs{}},
             {"Open folder", OpenProject{}},
             {"New project", NewProject{}},
             {"Projects", ShowProjects{}},
             {"Quit", Quit{}},
         }},
        {"Edit",
         0,
         {
             {"Undo", input::Undo{}},
             {"Redo", input::Redo{}},
             {"Cut", input::Cut{}},
             {"Copy", input::Copy{}},
             {"Paste", input::Paste{}, visual::paste::PastePlainText{}},
             {"Paste as plain text", visual::paste::PastePlainText{}},
             {"Select all", input::SelectAll{}},
             {"Find", input::Search{}},
             {"Find and replace", input::Replace{}},
             {"Find in project", search::FindInProject{}},
             {"Bold", Bold{}},
             {"Italic", Italic{}},
             {"Toggle comment", ToggleComment{}},
             {"Add review comment", AddComment{}},
             {"Go to line", GoToLine{}},
             {"Go to definition", input::GoToDefinition{}},
         }},
        {"Insert", 1, insert_entries()},
        {"View",
         2,
         {
             {"Visual editor", visual::editor::ToggleVisual{}},
             {"Edit as LaTeX", visual::editor::EditAsLatex{}},
             {"Editor and PDF", SideBySide{}},
             {"Editor only", EditorOnly{}},
             {"PDF only", PdfOnly{}},
             {"File tree", ToggleFileTree{}},
             {"File outline", ToggleOutline{}},
             {"Logs", ToggleLogs{}},
             {"Math symbols", palette::ToggleSymbols{}},
             {"Toggle fold", ToggleFold{}},
             {"Fold all", FoldAll{}},
             {"Unfold all", UnfoldAll{}},
             {"Bigger text", FontBigger{}},
             {"Smaller text", FontSmaller{}},
             {"Actual size", FontReset{}},
             {"Toggle dark mode", ToggleTheme{}},
             {"Settings", preferences::OpenPreferences{}},
             {"Keyboard shortcuts", ShowShortcuts{}},
         }},
        {"Project",
         1,
         {
             {"Review comments", ShowReview{}},
             {"Post comment", PostComment{}},
             {"Recompile", Recompile{}},
             {"Stop compile", StopCompile{}},
             {"Recompile from Scratch", RecompileFromScratch{}},
             {"Set current file as main document", SetAsMain{}},
         }},
        {"PDF",
         1,
         {
             {"Go to location in PDF", GoToPdf{}},
             {"Go to location in code", GoToCode{}},
         }},
    };
}

/// "quorbin_app::BringAllToFront" gives "Bring all to front".
std::string label_from_name(std::string_view name) {
    std::string label;
    // Starts after the last colon. A name without one is taken whole, because rfind then gives
    // npos, and adding 1 wraps it to 0.
    for (const char letter : name.substr(name.rfind(':') + 1)) {
        // Only a capital differs from its lower-case form, so each capital after the first letter
        // becomes a space and a small letter. In "BringAllToFront" the B stays, and A, T and F
        // turn into " a", " t" and " f".
        if (!label.empty() && ascii::to_lower(letter) != letter)
            label += {' ', ascii::to_lower(letter)};
        else
            label += letter;
    }
    return label;
}

Element render_row(const Row& row) {
    const ThemeColor& colors = theme().colors;
    // The keys don't shrink. In a narrow column the label is cut short instead, and the keys stay
    // readable.
    Div keys = h_flex().flex_row_dir().flex_none().gap(0.25_rem);
    for (const std::string& key : row.keys) {
        keys.child(div()
                       .px(0.375_rem)
                       .py(0.125_rem)
                       .rounded(theme().radius)
                       .border()
                       .border_color(colors.border)
                       .bg(colors.muted_background)
                       .text_xs()
                       .font_family(theme().mono_font_family)
                       .child(key));
    }
    return h_flex()
        .flex_row_dir()
        .justify_between()
        .gap(0.75_rem)
        .py(0.25_rem)
        .border_b()
        .border_color(colors.border.opacity(0.6f))
        .child(div().text_sm().truncate().child(row.label))
        .child(std::move(keys));
}

// Goes through the whole list and takes what belongs to its column, which keeps the order of the
// list. The zero minimum width lets the three columns share the dialog evenly even when a label is
// longer than its share.
Element render_column(int index, std::span<const Section> sections) {
    Div column = v_flex().flex_1().min_w(0_px).gap(1_rem);
    for (const Section& section : sections) {
        if (section.column != index)
            continue;
        Div group = v_flex().child(div()
                                       .mb(0.25_rem)
                                       .text_xs()
                                       .font_weight(FontWeight::Semibold)
                                       .text_color(theme().colors.muted_foreground)
                                       .child(unicode::to_upper(section.title)));
        for (const Row& row : section.rows)
            group.child(render_row(row));
        column.child(std::move(group));
    }
    return column;
}

}  // namespace

// Fills one section at a time: `add` appends to the last section in `all`, so a section has to be
// pushed before its rows. The names in `listed` are views that are still read after the catalog's
// entries are gone, so they rely on name text that outlives the action.
std::vector<Section> sections() {
    std::vector<Section> all;
    std::vector<std::string_view> listed;
    auto add = [&](std::string label, const AnyAction& action, const std::optional<AnyAction>& except = {}) {
        // Noted before the keys are looked at, so that a catalog action left without a row doesn't
        // turn up again under "Other".
        listed.push_back(action.action_name());
        auto keys = keys_for(action);
        // Takes away the keys that the other action has as well. If this action had the keys A and
        // B and the other one B, the row would show A alone. With no key left, there is no row.
        if (except) {
            std::erase_if(keys, [others = keys_for(*except)](const std::string& key) {
                return std::ranges::find(others, key) != others.end();
            });
        }
        if (!keys.empty())
            all.back().rows.push_back({std::move(label), std::move(keys)});
    };
    for (const Group& group : catalog()) {
        all.push_back({group.title, group.column});
        for (const Entry& entry : group.entries)
            add(std::string(entry.label), entry.action, entry.except);
    }
    // Pushed before the loop so that the rows land in it. It comes last in column 0, below "File"
    // and "Edit".
    all.push_back({"Other", 0});
    for (const KeyBinding& binding : app().keymap().bindings()) {
        const std::string_view name = binding.action.action_name();
        // The prefix keeps out bindings of actions from elsewhere. An action bound to several keys
        // is met several times here, but the first `add` lists its name and puts all its keys in
        // one row, so the later ones are passed over.
        if (name.starts_with("quorbin") && std::ranges::find(listed, name) == listed.end())
            add(label_from_name(name), binding.action);
    }
    // Left to the end, because a section is empty when it is pushed and `add` needs it to stay in
    // place.
    std::erase_if(all, [](const Section& section) { return section.rows.empty(); });
    return all;
}

// The sections are worked out once and kept by the dialog's builder. A change of the key map shows
// the next time the dialog is opened.
void open(Context& context) {
    open_dialog(context, [shown = sections()](Dialog& dialog, Context&) {
        Div columns = h_flex().flex_row_dir().items_start().gap(1.5_rem);
        // Has to cover each column number used in the catalog, or the groups of that column would
        // not appear.
        for (const int index : {0, 1, 2})
            columns.child(render_column(index, shown));
        dialog.title("Keyboard shortcuts")
            .width(1100)
            .child(div().id("shortcuts-grid").max_h(620_px).overflow_y_scroll().child(std::move(columns)));
    });
}

}  // namespace quorbin::application::shortcuts
