/*
 * Builds the palette's elements: a header with category buttons and a search field, the strip of
 * recent symbols, and the grid. `render_symbols` reads the search text afresh at each draw and
 * tells the parts whether a search is on. Clicks come back through listeners on the workspace,
 * which change the palette's state and notify, so that the next draw shows the result.
 */
#include "app/workspace/palette/palette.h"
#include "app/workspace/palette/palette_state.h"
#include "app/workspace/workspace.h"
#include "platform/window/context.h"
#include "support/strings.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/controls/button.h"
#include "tamsi/component/input/input.h"
#include "tamsi/component/theme/theme.h"

#include <fmt/format.h>

namespace quorbin::application::palette {

using namespace tamsi;
namespace symbols = latex::symbols;

namespace {

constexpr Length search_width = 220_px;
// Recent buttons are smaller than grid cells, 36 by 28 against 46 by 36, which keeps their strip
// low.
constexpr Length recent_width = 36_px;
constexpr Length recent_height = 28_px;
constexpr Length cell_width = 46_px;
constexpr Length cell_height = 36_px;

// A command `\iint` described as "double integral" with the package "amsmath" reads "\iint  double
// integral (needs amsmath)"; without a package the bracket is left out.
std::string tooltip(const Symbol& symbol) {
    if (symbol.package.empty())
        return fmt::format("{}  {}", symbol.command, symbol.description);
    return fmt::format("{}  {} (needs {})", symbol.command, symbol.description, symbol.package);
}

Handler<ClickEvent> inserting(Workspace& workspace, const Symbol& symbol, Context& context) {
    // The handler holds a reference to the symbol itself, not to the list it was drawn from. The
    // list may go after the draw, but the symbol must live as long as the button can be clicked.
    return context.listener(&workspace, [&symbol](Workspace& self, const ClickEvent&, Context& window) {
        insert_symbol(self, symbol, window);
    });
}

Element header(Workspace& workspace, bool searching, Context& context) {
    const Palette& palette = *workspace.symbols;
    Div tabs = h_flex().flex_row_dir().gap(0.25_rem);
    // No category is marked as selected during a search, since the results then don't come from
    // the chosen one. The choice itself is kept and shows again once the search is cleared.
    for (const symbols::Category category : symbols::categories) {
        const std::string_view label = symbols::label(category);
        tabs.child(Button(ElementId(fmt::format("symbols-{}", label)))
                       .small()
                       .subtle()
                       .label(SharedString(label))
                       .selected(!searching && palette.category == category)
                       .on_click(context.listener(&workspace, [category](Workspace& self) {
                           // Choosing a category also empties the search field, because a query
                           // takes precedence over the category in `render_symbols` and the click
                           // would otherwise show no change. The notify is explicit so that the
                           // redraw doesn't depend on the field reporting a change, as it may
                           // already be empty.
                           self.symbols->category = category;
                           self.symbols->input.update([](tamsi::base::input::InputBaseState& field) {
                               field.change_text(base::input::TextReplacement::whole(""),
                                                 base::input::ChangeOptions::start_over());
                           });
                           self.notify();
                       })));
    }
    // The empty child that grows between the tabs and the search field pushes the field and the
    // close button to the far end.
    return h_flex()
        .flex_row_dir()
        .items_center()
        .gap(0.5_rem)
        .px(0.5_rem)
        .py(0.25_rem)
        .child(std::move(tabs))
        .child(div().flex_1())
        .child(div().w(search_width).child(Input(palette.input).small().prefix(Icon(IconName::Search))))
        .child(Button("symbols-close")
                   .xsmall()
                   .subtle()
                   .icon(Icon(IconName::Close))
                   .tooltip("Close (Esc)")
                   .on_click(context.listener(&workspace, &close_symbols)));
}

Element recent_strip(Workspace& workspace, Context& context) {
    const ThemeColor& colors = theme().colors;
    // The strip keeps its height and scrolls sideways when the buttons don't fit, so a long list
    // takes no more rows from the grid.
    Div strip =
        h_flex()
            .flex_row_dir()
            .id("symbol-recent-strip")
            .flex_none()
            .items_center()
            .gap(0.25_rem)
            .px(0.5_rem)
            .pb(0.375_rem)
            .overflow_x_scroll()
            .border_b(1_px)
            .border_color(colors.border.opacity(0.5f))
            .child(
                div().flex_none().pe(0.25_rem).text_xs().text_color(colors.muted_foreground).child("Recent"));
    // Ids count places, with 0 for the newest, so they stay apart from the grid's ids, which are
    // commands. The same symbol can therefore be drawn in both at once.
    size_t position = 0;
    for (const Symbol* symbol : workspace.symbols->recent) {
        strip.child(Button(ElementId("symbol-recent", position++))
                        .small()
                        .subtle()
                        .w(recent_width)
                        .h(recent_height)
                        .label(SharedString(symbol->glyph))
                        .tooltip(tooltip(*symbol))
                        .on_click(inserting(workspace, *symbol, context)));
    }
    return strip;
}

Element grid(Workspace& workspace, const std::vector<const Symbol*>& shown, std::string_view query,
             Context& context) {
    // The zero minimum height lets the area shrink below its content, so it scrolls inside the
    // palette's height limit instead of being cut off by it.
    Div area =
        div().id("symbol-grid").min_h(0_px).shrink().overflow_y_scroll().px(0.5_rem).pt(0.25_rem).pb(0.5_rem);
    if (shown.empty()) {
        return std::move(area).child(div()
                                         .px(0.25_rem)
                                         .py(0.5_rem)
                                         .text_xs()
                                         .text_color(theme().colors.muted_foreground)
                                         .child(fmt::format("No symbols match “{}”.", query)));
    }
    Div cells = h_flex().flex_row_dir().flex_wrap().gap(0.25_rem);
    for (const Symbol* symbol : shown) {
        // The command serves as the id, so the commands in `shown` have to differ from one
        // another.
        cells.child(Button(ElementId(std::string(symbol->command)))
                        .outline()
                        .compact()
                        .w(cell_width)
                        .h(cell_height)
                        .label(SharedString(symbol->glyph))
                        .tooltip(tooltip(*symbol))
                        .on_click(inserting(workspace, *symbol, context)));
    }
    return std::move(area).child(std::move(cells));
}

}  // namespace

Element render_symbols(Workspace& workspace, Context& context) {
    const Palette& palette = *workspace.symbols;
    const std::string typed = palette.input->value();
    // `query` is a view into `typed`, which must stay alive until the grid has put the query in
    // its message. Blanks alone trim to nothing and so count as no search: the category stays on
    // show.
    const std::string_view query = trim(typed);
    const bool searching = !query.empty();
    const std::vector<const Symbol*> shown =
        searching ? symbols::search(typed) : symbols::in_category(palette.category);

    // The height is capped from the viewport at each draw, so it follows the window and the log
    // panel. The close action is handled on the whole column and thus also reaches it from the
    // search field.
    Div column = v_flex()
                     .id("symbols-palette")
                     .key_context("SymbolsPalette")
                     .w_full()
                     .flex_none()
                     .max_h(px(symbols_max_height(workspace, context.viewport_size().height)))
                     .border_t(1_px)
                     .border_color(theme().colors.border)
                     .on_action<CloseSymbols>(context.listener(&workspace, &close_symbols))
                     .child(header(workspace, searching, context));
    // Recent symbols give way to the results during a search, and an empty list draws no strip.
    if (!searching && !palette.recent.empty())
        column.child(recent_strip(workspace, context));
    return std::move(column).child(grid(workspace, shown, query, context));
}

}  // namespace quorbin::application::palette
