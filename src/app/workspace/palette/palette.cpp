/*
 * Holds the symbol palette's logic: opening and closing it, limiting its height, keeping the
 * recent list and inserting a symbol. `join` must run first, because it creates the `Palette` that
 * toggling, closing and inserting reach through `workspace.symbols` unchecked; `symbols_open`
 * alone accepts its absence. Each state change ends in a notify, from which the palette is drawn
 * again with the new state.
 */
#include "app/workspace/palette/palette.h"

#include "app/workspace/compile/pipeline.h"
#include "app/workspace/log_height.h"
#include "app/workspace/palette/palette_state.h"
#include "app/workspace/workspace.h"
#include "core/files.h"
#include "core/logs/report.h"
#include "latex/editing/edit.h"
#include "platform/window/context.h"
#include "tamsi/base/controls/resizable/resizable_state.h"
#include "tamsi/base/input/events.h"
#include "tamsi/base/input/state.h"

#include <algorithm>

namespace quorbin::application::palette {

namespace input = tamsi::base::input;

namespace {

// What else the window keeps above and beside the palette.
constexpr float header_height = 40;
constexpr float status_bar_height = 24;
constexpr float editor_room = 220;
constexpr float lowest = 96;
constexpr float highest = 230;

/// The log panel's height as the layout will give it, or 0 while it is hidden.
float log_reserve(const Workspace& workspace) {
    if (!logs_shown(workspace))
        return 0;
    // The second panel's size is used once the layout has given it one. Before that the list is
    // short or holds 0, so the height is estimated from the last report's card counts, or from
    // none without a report.
    const std::vector<float> sizes = workspace.chrome.panels->sizes();
    if (sizes.size() >= 2 && sizes[1] > 0)
        return sizes[1];
    const auto& outcome = compile::outcome(workspace);
    const auto* report = outcome ? outcome->report() : nullptr;
    return preferred_log_height(report ? std::optional(card_counts(**report)) : std::nullopt);
}

bool tex_open(const Workspace& workspace) {
    // The path decides here, not the document's own `latex` flag; with no text document open the
    // answer is false.
    const disk_sync::Document* text = workspace.text_document();
    return text && core::files::is_tex_source(text->path.str());
}

/// The palette shows under the editor, which neither the history, the git view nor the PDF alone draw.
bool can_show(const Workspace& workspace) {
    return workspace.main_view() == MainView::Editor && workspace.view().layout != ViewLayout::Pdf;
}

}  // namespace

Palette::Palette(Context& window) : input(input::make_input(window, {.placeholder = "Search symbols"})) {}

void register_palette_actions() {
    register_actions<ToggleSymbols, CloseSymbols>();
}

void record_recent(std::vector<const Symbol*>& recent, const Symbol& symbol) {
    // Compared by command, not by address, so a repeat moves to the front: recording c in a, b, c
    // gives c, a, b. The list stores addresses, so a recorded symbol must outlive it.
    std::erase_if(recent, [&](const Symbol* kept) { return kept->command == symbol.command; });
    recent.insert(recent.begin(), &symbol);
    if (recent.size() > recent_limit)
        recent.resize(recent_limit);
}

float max_height(float viewport_height, float log_height) {
    // With no log, a height of 800 leaves 516 and is cut to 230; 600 with a log of 150 leaves 166,
    // which stands; 500 with the same log leaves 66 and is raised to 96.
    return std::clamp(viewport_height - header_height - status_bar_height - log_height - editor_room, lowest,
                      highest);
}

float symbols_max_height(const Workspace& workspace, float viewport_height) {
    return max_height(viewport_height, log_reserve(workspace));
}

bool symbols_open(const Workspace& workspace) {
    return workspace.symbols && workspace.symbols->open;
}

void join(Workspace& workspace, Context& window) {
    workspace.symbols = std::make_unique<Palette>(window);
    workspace.keep(workspace.subscribe<input::InputEvent>(
        workspace.symbols->input, [](Workspace& self, const input::InputEvent& event) {
            if (event.kind == input::InputEvent::Change)
                self.notify();
        }));
}

void toggle_symbols(Workspace& workspace, Context& window) {
    Palette& palette = *workspace.symbols;
    palette.open = !palette.open;
    // A field that is not drawn would take every key, Escape too.
    if (!palette.open)
        workspace.restore_editor_focus(window);
    else if (can_show(workspace))
        palette.input.update([](input::InputBaseState& field) { field.focus(); });
    workspace.notify();
    window.refresh();
}

void close_symbols(Workspace& workspace, Context& window) {
    // Closing a closed palette must not pull the focus to the editor.
    if (!workspace.symbols->open)
        return;
    workspace.symbols->open = false;
    workspace.restore_editor_focus(window);
    workspace.notify();
    window.refresh();
}

void insert_symbol(Workspace& workspace, const Symbol& symbol, Context& window) {
    record_recent(workspace.symbols->recent, symbol);
    if (tex_open(workspace)) {
        // The visual editor checks the insertion against the room its place allows, and says why not.
        workspace.apply_edit(
            [&symbol](std::string_view text, Range selected) -> Result<latex::editing::Edit> {
                // The selection is what the symbol replaces or wraps; the edit carries the text,
                // the range it takes and the caret as an empty range.
                const latex::symbols::Insertion made =
                    latex::symbols::insertion(text, selected.start, selected.end, symbol);
                return latex::editing::Edit{made.text, made.range, Range::at(made.caret)};
            },
            window);
    }
    workspace.restore_editor_focus(window);
    workspace.notify();
}

}  // namespace quorbin::application::palette
