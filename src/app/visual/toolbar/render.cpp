/*
 * Draws the toolbar's row, its menus and the table-size picker, and carries out what is clicked in
 * them. A `ToolbarState` snapshot decides labels, checks and disabled buttons, and also keys the
 * memo that keeps the row while nothing it shows has changed. Stored widths decide how many tools
 * fit; the others are measured off the row and listed in the More menu. Clicks hold a weak
 * reference to the editor and go through `press` or a menu's own handler, which end in the command
 * functions. Icons can be drawn ahead by a background task, one at a time between inputs.
 */
#include "app/visual/toolbar/render.h"

#include "app/common/insert_actions.h"
#include "app/visual/completion/state.h"
#include "app/visual/editor/editor.h"
#include "app/visual/toolbar/commands.h"
#include "app/visual/toolbar/toolbar.h"
#include "latex/editing/blocks.h"
#include "latex/editing/format.h"
#include "latex/editing/inline_commands.h"
#include "latex/editing/line_commands.h"
#include "latex/editing/lists.h"
#include "platform/element/div.h"
#include "platform/layout/layout_style.h"
#include "platform/window/context.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/controls/button.h"
#include "tamsi/component/controls/icon.h"
#include "tamsi/component/menu/dropdown_menu.h"
#include "tamsi/component/menu/popover.h"
#include "tamsi/component/menu/popup_menu.h"
#include "tamsi/component/theme/theme.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

namespace quorbin::application::visual::toolbar {
namespace {

using editor::VisualEditor;
using latex::editing::Edit;
using tamsi::Button;
using tamsi::ControlSize;
using tamsi::Icon;
using tamsi::MenuBuilder;
using tamsi::PopupMenu;
using tamsi::PopupMenuItem;
namespace table = latex::rules::table;

/// Kept free in the row, so that the last tool does not touch the spacer.
constexpr float row_reserve = 24;
/// A separator's width with its margins, in rem: it is reserved apart from the tools' measured widths, which
/// stay the same on the row and off it.
constexpr float separator_rem = 0.75f;
// The grid's extent; a larger table cannot be picked from it.
constexpr std::size_t picker_rows = 8;
constexpr std::size_t picker_columns = 10;
// Gives each cell its own id from row and column: row 3, column 7 is 307. The ids stay distinct as
// long as there are fewer than 100 columns.
constexpr std::size_t picker_cell_id = 100;
// Used both for the row and for the memo's outer style, which have to agree.
constexpr Length toolbar_height = 2.25_rem;

using Weak = WeakEntity<VisualEditor>;

/// A handler that runs `f` on the editor, if it still lives.
template <typename F>
Handler<> on_editor(Weak editor, F f) {
    // The editor is held weakly because buttons and menus may outlast it; a click after it has
    // gone does nothing.
    return [editor = std::move(editor), f = std::move(f)](Context& context) mutable {
        editor.update([&](VisualEditor& self) { f(self, context); });
    };
}

/// The item that dispatches a tool's second action, as in the Cite button's drop-down.
PopupMenuItem also_item(std::string_view label, MakeAction action) {
    // The action is made here, when the menu is built, so a tool with a second label must also
    // have a second action.
    return PopupMenuItem(SharedString(label)).action(action());
}

// Shared by the row and by `draw_icons_ahead`, so that the icons drawn early are asked for with
// the same button style the row will use.
Button tool_look(std::string_view id) {
    return Button(id).small().subtle();
}

// Fits an edit that cannot fail to the `Result` that commands are expected to return.
Result<Edit> always(Edit edit) {
    return edit;
}

/// Wraps the selection in `\cite{}` or `\ref{}` and lists the keys for it. An empty key stays pending until
/// one is typed or chosen, and is taken back when the caret leaves it.
void key_command(VisualEditor& editor, std::string_view command, Context& context) {
    // Copied before the command changes the text, because `PendingKey::of` compares the text
    // before with the text after to see whether an empty key was put in.
    const std::string before = editor.source->value();
    editor.sync(editor::SyncReason::Internal);
    const Range selection = editor.source->selections().active_range();
    const auto outcome = latex::rules::balance::commands::command(
        editor.projection, selection.start, selection.end, CommandKind::KeyCommand,
        [&](std::string_view text, Range range) { return latex::editing::wrap_key(text, range, command); });
    if (const auto* refusal = outcome.refusal())
        show_refused(editor, false, *refusal, context);
    else if (const auto* edit = outcome.as_edit())
        editor.apply(*edit, context);
    const auto& source = *editor.source;
    // After a refusal, or around a selection that gave the key a text, there may be no pending
    // key; the editor's present value is then left alone.
    if (auto pending = completion::PendingKey::of(before, source.value(), source.selections().active_range(),
                                                  source.text_generation()))
        editor.pending_key = pending;
    // Asked for after the edit and the pending key are in place, so that the list is made for the
    // new caret inside the braces.
    editor.show_completions(context);
    editor.sync(editor::SyncReason::Internal);
    context.focus(editor.focus);
}

// A level of none makes the line an ordinary paragraph; it comes from the menu's Paragraph item.
void set_heading(Weak editor, std::optional<std::string_view> level, Context& context) {
    editor.update([&](VisualEditor& self) {
        run(
            self, CommandKind::LineCommand,
            [&](std::string_view text, Range range) {
                return always(latex::editing::set_heading_level(text, range, level));
            },
            context);
        // `run` has given the focus already, but a menu is still handling its click. Deferring it
        // once more lets the editor have the focus after the rest of this update.
        defer_focus(self, context);
    });
}

// `table_command` does not touch the focus, so it is handed back here.
void on_table(Weak editor, table::TableCommand command, Context& context) {
    editor.update([&](VisualEditor& self) {
        table_command(self, command, context);
        defer_focus(self, context);
    });
}

// Shared by the picker's cells and by the preset sizes in the More menu.
void on_insert_table(Weak editor, TableSize size, Context& context) {
    editor.update([&](VisualEditor& self) {
        insert_table(self, size.rows, size.columns, context);
        defer_focus(self, context);
    });
}

// One pixel of line and two margins of 0.375 rem: with a rem of 16 pixels that makes 13.
// `toolbar_row` reserves the same sum from `separator_rem`, so a change here needs one there.
Element separator() {
    return div().flex_none().w(1_px).h(0.875_rem).mx(0.375_rem).bg(
        tamsi::theme().colors.border.opacity(0.75f));
}

/// The table-size picker: a grid of cells that shows the size under the pointer.
Element table_picker(Weak editor, std::shared_ptr<TableSize> hovered, tamsi::base::PopoverState& popover) {
    const auto& colors = tamsi::theme().colors;
    Div grid = v_flex().gap(3_px).p(0.5_rem);
    // The cells belong to the popover's own content, so their handlers refer back to its state
    // weakly.
    const WeakEntity<tamsi::base::PopoverState> state = weak_from(&popover);
    // Rows and columns count from 1, so a cell's position is also the table size it stands for.
    for (std::size_t row = 1; row <= picker_rows; ++row) {
        Div line = h_flex().flex_row_dir().gap(3_px);
        for (std::size_t column = 1; column <= picker_columns; ++column) {
            const TableSize size{row, column};
            // Lights the rectangle from the top left corner to the hovered cell: for 3 × 4, the
            // twelve cells in rows 1 to 3 and columns 1 to 4.
            const bool lit = row <= hovered->rows && column <= hovered->columns;
            Div cell = div()
                           .id(ElementId("table-size", row * picker_cell_id + column))
                           .size(16_px)
                           .border(1_px)
                           .rounded(2_px)
                           .border_color(lit ? colors.ring : colors.border)
                           .on_hover([hovered, size, state](bool inside, Context&) {
                               // Leaving a cell changes nothing, so the last size stays lit while
                               // the pointer crosses a gap, and entering the same cell again
                               // causes no redraw.
                               if (!inside || *hovered == size)
                                   return;
                               *hovered = size;
                               // The hovered size is a plain shared value that nothing observes,
                               // so the popover has to be told to draw its cells again.
                               state.update([](tamsi::base::PopoverState& self) { self.notify(); });
                           })
                           .on_click([editor, size, state](const ClickEvent&, Context& context) {
                               // The picker is dismissed before the table goes in, and
                               // `on_insert_table` then defers the focus to the editor.
                               state.update([&](tamsi::base::PopoverState& self) { self.dismiss(context); });
                               on_insert_table(editor, size, context);
                           });
            if (lit)
                cell.bg(colors.primary_background.opacity(0.25f));
            line.child(std::move(cell));
        }
        grid.child(std::move(line));
    }
    return std::move(grid).child(div()
                                     .text_xs()
                                     .text_color(colors.muted_foreground)
                                     .child(fmt::format("{} × {}", hovered->rows, hovered->columns)));
}

// Builds a tool the same way for its place in the row and for measuring it off the row; a
// difference between the two would make the stored widths wrong.
Element tool_button(VisualEditor& editor, Tool tool, const ToolbarState& state) {
    const ToolSpec& row = spec(tool);
    const ToolLook shows = look(tool, state);
    const Weak weak = weak_from(&editor);
    Button button = tool_look(row.id)
                        .tooltip(SharedString(shows.tip))
                        .disabled(shows.disabled)
                        .selected(shows.selected)
                        .accessibility_label(SharedString(row.plain_label()));

    if (tool == Tool::Heading) {
        // The menu is built when it opens, after this call has ended, so it keeps its own copy of
        // the state.
        const MenuBuilder menu = [state, weak](PopupMenu& menu) { heading_menu(menu, state, weak); };
        // Heading shows the present level as its label and returns before an icon is set.
        return tamsi::DropdownMenu(std::move(button).label(SharedString(heading_label(state))), menu);
    }
    button.icon(Icon(row.icon));
    if (tool == Tool::Table) {
        // Inside a table the button opens the commands for that table; elsewhere it offers sizes
        // for a new one.
        if (state.in_table()) {
            const MenuBuilder menu = [state, weak](PopupMenu& menu) { table_menu(menu, state, weak); };
            return tamsi::DropdownMenu(std::move(button), menu);
        }
        // The hovered size lives in the toolbar and not in this element, so it is still there when
        // the row or the popover is built again.
        return tamsi::Popover(ElementId("visual-tb-table-picker"))
            .anchor(Anchor::TopLeft)
            .trigger(std::move(button))
            .content([weak, hovered = editor.toolbar->picker](tamsi::base::PopoverState& popover, Context&) {
                return table_picker(weak, hovered, popover);
            });
    }
    button.on_click(
        on_editor(weak, [tool](VisualEditor& self, Context& context) { press(self, tool, context); }));
    if (row.also_label.empty())
        return button;
    const std::string also_id = fmt::format("{}-also", row.id);
    // The tool's entry is captured by reference, so what `spec` returns has to outlive the menu.
    const MenuBuilder also = [&row](PopupMenu& menu) {
        menu.item(also_item(row.also_label, row.also_action));
    };
    // The pair as a whole is disabled by a refusing place, while the main button inside it follows
    // the tool's look.
    return tamsi::DropdownButton(ElementId(SharedString(also_id)))
        .subtle()
        .with_size(ControlSize::Small)
        .button(std::move(button))
        .dropdown_menu(also)
        .disabled(tool_refusal(tool, state).has_value());
}

}  // namespace

void draw_icons_ahead(VisualEditor& editor) {
    Toolbar& toolbar = *editor.toolbar;
    // The window is tested first, so a call made before there is one leaves `icons_asked` unset
    // and a later call can still start the task. Once set, the flag keeps further calls from
    // starting another.
    if (!toolbar.window || std::exchange(toolbar.icons_asked, true))
        return;
    // The task captures the window alone, not the editor or the toolbar, as it runs on after this
    // call.
    toolbar.icons_ahead = spawn([window = toolbar.window]() -> Task<> {
        std::vector<IconAhead> icons;
        window.update([&](Context& context) {
            // Those of every tool, whether the row has room for it or the More menu's button stands in.
            for (const ToolSpec& row : tools) {
                // Heading has a label in place of an icon, so there is nothing to draw for it.
                if (row.tool != Tool::Heading)
                    std::ranges::copy(tool_look(row.id).icon(Icon(row.icon)).icons_ahead(context),
                                      std::back_inserter(icons));
            }
            // The More button and the LaTeX button are not in the tools table, so their icons are
            // added by hand.
            for (const Icon& icon : {Icon(tamsi::IconName::Ellipsis), Icon(tamsi::IconName::SquareTerminal)})
                std::ranges::copy(tool_look("visual-tb-icon").icon(icon).icons_ahead(context),
                                  std::back_inserter(icons));
            // The small arrow beside drop-down buttons, when there is one to draw ahead.
            if (const auto chevron = tamsi::caret(ControlSize::Small).ahead(context))
                icons.push_back(*chevron);
        });
        for (const IconAhead& icon : icons) {
            // Waiting before each icon lets input that has arrived go first, so the drawing is
            // spread out and does not hold up typing.
            co_await input_handled();
            // A failed update means that the window is gone, and the remaining icons are dropped
            // with it.
            if (!window.update([&](Context& context) { draw_ahead(context, {&icon, 1}); }))
                co_return;
        }
    });
}

// Copies the focus handle, so the deferred call does not depend on the editor still being there.
void defer_focus(const VisualEditor& editor, Context& context) {
    context.defer([focus = editor.focus](Context& context) { context.focus(focus); });
}

// The one entry for a tool's click, from the row and from the More menu. Tools with an action of
// their own leave early; the others drop a pending key and then run as commands on the selection.
void press(VisualEditor& editor, Tool tool, Context& context) {
    const ToolSpec& row = spec(tool);
    if (row.action) {
        // The editor is focused before the action is dispatched to it. This path returns ahead of
        // `drop_pending_key`, so a pending key is left to whatever handles the action.
        context.focus(editor.focus);
        context.dispatch_action(row.action(), editor.focus);
        return;
    }
    // A key left empty by the last Cite or Ref is taken back before anything else runs.
    editor.drop_pending_key(context);
    namespace editing = latex::editing;
    // Bold and Italic differ only in the LaTeX command that is toggled around the selection.
    const auto format = [&](std::string_view command) {
        run(
            editor, CommandKind::Emphasis,
            [&](std::string_view text, Range range) { return editing::toggle_format(text, range, command); },
            context);
    };
    // Both lists run as line commands and differ in the kind passed to `toggle_list`.
    const auto list = [&](editing::ListKind kind) {
        run(
            editor, CommandKind::LineCommand,
            [&](std::string_view text, Range range) {
                return always(editing::toggle_list(text, range, kind));
            },
            context);
    };
    switch (tool) {
    case Tool::Bold: return format("textbf");
    case Tool::Italic: return format("textit");
    case Tool::Itemize: return list(editing::ListKind::Itemize);
    case Tool::Enumerate: return list(editing::ListKind::Enumerate);
    case Tool::InlineMath:
        return run(
            editor, CommandKind::InlineWrap,
            [](std::string_view text, Range range) { return editing::inline_math(text, range); }, context);
    case Tool::Equation:
        return run(
            editor, CommandKind::WrapBlock,
            [](std::string_view text, Range range) { return editing::equation(text, range); }, context);
    case Tool::Link: return request_link(editor, context);
    case Tool::Footnote: {
        // `toolbar_state` reads the projection, so the sync has to come before it for the refusal
        // to fit the present text.
        editor.sync(editor::SyncReason::Internal);
        // Footnotes have refusals of their own, such as spanning two list items, each with its own
        // sentence. They are shown before `run` would put the selection to the general checks.
        if (const auto refusal = toolbar_state(editor).footnote_refusal)
            return say_refused(refusal->text(), context);
        return run(
            editor, CommandKind::InlineWrap,
            [](std::string_view text, Range range) { return always(editing::wrap(text, range, "footnote")); },
            context);
    }
    case Tool::Cite: return key_command(editor, "cite", context);
    case Tool::Ref: return key_command(editor, "ref", context);
    case Tool::Figure: return request_figure(editor, FigureRequest::fresh(), context);
    // Heading and Table have no case because their menus and picker call their commands directly;
    // the row and the More menu both handle them before a press.
    default: return;
    }
}

// Fills either the Heading button's menu or a section of the More menu, so it adds items without
// clearing or titling the menu.
void heading_menu(PopupMenu& menu, const ToolbarState& state, Weak editor) {
    struct Level {
        std::string_view label;
        std::optional<std::string_view> command;
        MakeAction hint;
    };
    // Paragraph has no command, which removes the heading. Paragraph and Chapter have no action to
    // show beside them.
    const std::array<Level, 5> levels = {{
        {"Paragraph", std::nullopt, nullptr},
        {"Chapter", "chapter", nullptr},
        {"Section", "section", [] { return AnyAction(insert::Section{}); }},
        {"Subsection", "subsection", [] { return AnyAction(insert::Subsection{}); }},
        {"Subsubsection", "subsubsection", [] { return AnyAction(insert::Subsubsection{}); }},
    }};
    for (const Level& level : levels) {
        // Chapter is left out where the document has no chapters, unless the caret already stands
        // in one: the present level must be in the list to be checked.
        if (level.command == "chapter" && !state.has_chapters && state.heading != "chapter")
            continue;
        PopupMenuItem item(SharedString(level.label));
        item.checked(level.command == state.heading)
            .on_click([editor, command = level.command](Context& context) {
                set_heading(editor, command, context);
            });
        // The action comes in addition to the click handler set above; a level without one must be
        // skipped, as calling a null function would crash.
        if (level.hint)
            item.action(level.hint());
        menu.item(std::move(item));
    }
}

// Fills the Table button's menu inside a table, or a section of the More menu. The state decides
// the checks and whether the caption group appears.
void table_menu(PopupMenu& menu, const ToolbarState& state, Weak editor) {
    // Its checks mark the table's present alignment and borders: the menu opens at its first command.
    menu.options.open_at_checked = false;
    // The editor reference and the command are captured by value, as the items are clicked after
    // this function has returned.
    const auto entry = [&](std::string_view label, table::TableCommand command) {
        return PopupMenuItem(SharedString(label)).on_click([editor, command](Context& context) {
            on_table(editor, command, context);
        });
    };
    using table::Shape;
    menu.item(entry("Insert Row Above", {Shape::RowAbove}))
        .item(entry("Insert Row Below", {Shape::RowBelow}))
        .item(entry("Insert Column Left", {Shape::ColumnLeft}))
        .item(entry("Insert Column Right", {Shape::ColumnRight}))
        .separator();

    using latex::projection::table::Align;
    // Pairs the alignment a command sets with the one the state reports, as the two are different
    // enums.
    const std::array<std::tuple<std::string_view, Align, ColumnAlign>, 3> aligns = {{
        {"Align Column Left", Align::Left, ColumnAlign::Left},
        {"Align Column Center", Align::Center, ColumnAlign::Center},
        {"Align Column Right", Align::Right, ColumnAlign::Right},
    }};
    // A column with a set width keeps its three alignment items, disabled and unchecked, under a
    // line that says why, so the menu keeps its shape.
    const bool set_width = state.column_align == ColumnAlign::SetWidth;
    if (set_width)
        menu.label("A column with a set width has no alignment to change.");
    for (const auto& [label, align, shown] : aligns) {
        if (set_width)
            menu.item(PopupMenuItem(SharedString(label)).disabled());
        else
            menu.item(entry(label, {align}).checked(state.column_align == shown));
    }

    using table::BorderStyle;
    menu.separator().label("Borders");
    const std::array<std::pair<std::string_view, BorderStyle>, 4> borders = {{
        {"All Borders", BorderStyle::AllBorders},
        {"Horizontal Lines", BorderStyle::HorizontalLines},
        {"Booktabs", BorderStyle::Booktabs},
        {"No Borders", BorderStyle::NoBorders},
    }};
    // An item is checked when its style equals the one the state reports, so borders that match
    // none of the four leave all of them unchecked.
    for (const auto& [label, style] : borders)
        menu.item(entry(label, {style}).checked(state.borders == style));

    menu.separator();
    // Without a caption the whole group is left out. It brings its own closing separator, so one
    // separator stands before the delete commands either way.
    if (state.caption) {
        using table::CaptionPlace;
        menu.label("Caption")
            .item(entry("Caption Above", {CaptionPlace::Above}).checked(state.caption == CaptionPlace::Above))
            .item(entry("Caption Below", {CaptionPlace::Below}).checked(state.caption == CaptionPlace::Below))
            .separator();
    }
    menu.item(entry("Delete Row", {Shape::DeleteRow}))
        .item(entry("Delete Column", {Shape::DeleteColumn}))
        .item(entry("Delete Table", {table::TableCommand::DeleteTable{}}));
}

// Lists the tools that found no room, in the order given. Heading and Table are unfolded into
// their own items; the others become one item each, with a second one for tools that have a second
// action.
void more_menu(PopupMenu& menu, const std::vector<Tool>& tools, const ToolbarState& state, Weak editor,
               Context& context) {
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const Tool tool = tools[i];
        const ToolSpec& row = spec(tool);
        // A group's separator is left out at the top of the menu, where nothing stands above it.
        if (i > 0 && row.group_start)
            menu.separator();
        if (tool == Tool::Heading) {
            menu.label("Heading");
            heading_menu(menu, state, editor);
            continue;
        }
        if (tool == Tool::Table) {
            // In a table its commands go straight into this menu under a label; outside one, a
            // submenu offers sizes.
            if (state.in_table()) {
                menu.label("Table");
                table_menu(menu, state, editor);
                continue;
            }
            // A menu has items and not a grid of cells, so a fixed list of sizes takes the place
            // of the hover picker.
            const MenuBuilder sizes = [editor](PopupMenu& menu) {
                for (const TableSize size : table_presets)
                    menu.item(PopupMenuItem(SharedString(fmt::format("{} × {}", size.rows, size.columns)))
                                  .on_click([editor, size](Context& context) {
                                      on_insert_table(editor, size, context);
                                  }));
            };
            menu.submenu(PopupMenuItem("Table").icon(Icon(row.icon)), sizes, context);
            continue;
        }
        // The row explains a disabled tool in a tooltip; here the reason goes into the label. A
        // refusal whose text is "in math" adds ": not in math" to the tool's name.
        const auto refusal = tool_refusal(tool, state);
        const ToolLook shows = look(tool, state);
        PopupMenuItem item(refusal ? SharedString(fmt::format("{}: not {}", row.label, refusal->text()))
                                   : SharedString(row.label));
        item.icon(Icon(row.icon)).disabled(shows.disabled);
        // These four can be on or off at the caret, so they alone show a check.
        if (tool == Tool::Bold || tool == Tool::Italic || tool == Tool::Itemize || tool == Tool::Enumerate)
            item.checked(shows.selected);
        // Not every tool has a key action, so the function is tested before it is called.
        if (row.key_action)
            item.action(row.key_action());
        item.on_click([editor, tool](Context& context) {
            editor.update([&](VisualEditor& self) {
                press(self, tool, context);
                // Some presses, such as a refused footnote, return without giving the focus, so it
                // is handed back here for each of them.
                defer_focus(self, context);
            });
        });
        menu.item(std::move(item));
        // The second action is a plain item right below its tool, disabled along with it.
        if (!row.also_label.empty())
            menu.item(also_item(row.also_label, row.also_action).disabled(shows.disabled));
    }
}

namespace {

/// The row of tools for `state`. It reads nothing of the editor's entity, so that the row is drawn again only
/// when what it shows changes: the widths it measures draw it again through the present redraw token.
Element toolbar_row(VisualEditor& editor, const ToolbarState& state, Context& context) {
    const Overflow& widths = editor.toolbar->widths;
    const AnyWeakEntity view = context.redraw_token();

    // Separators are not part of the measured widths, so the room for those of the row is reserved apart.
    const float separator_width = separator_rem * context.rem_size() + 1;
    // Two passes: the number of separators depends on which tools are shown, and the room for
    // tools depends on the separators. The first pass reserves 24 pixels alone; the second adds
    // the separators of that first plan. With a rem of 16 pixels and three of them, 24 + 3 × 13 =
    // 63 pixels are kept free.
    std::size_t shown = widths.shown(tool_count, row_reserve, context);
    const auto separators = [](const RowPlan& plan) {
        return std::ranges::count_if(plan.shown, [](const RowPlan::Item& item) { return item.separated; });
    };
    shown = widths.shown(tool_count, row_reserve + separator_width * separators(plan_row(shown)), context);
    const RowPlan plan = plan_row(shown);

    // Each tool has a width slot by its rank, so its width is stored under the same slot whether
    // it is shown or hidden. The box may not shrink, or a tight row would be measured too small.
    const auto measured = [&](Tool tool) {
        return widths.measure(
            h_flex().flex_row_dir().flex_none().items_center().child(tool_button(editor, tool, state)),
            WidthSlot::optional(rank(tool)), view);
    };
    Div row = h_flex()
                  .flex_row_dir()
                  .id("visual-toolbar")
                  .items_center()
                  .w_full()
                  .h(toolbar_height)
                  .px(0.75_rem)
                  .flex_none()
                  .overflow_x_hidden()
                  .bg(tamsi::theme().colors.background)
                  .border_b(1_px)
                  .border_color(tamsi::theme().colors.border);
    for (const auto& item : plan.shown) {
        Div box = h_flex().flex_row_dir().flex_none().items_center();
        // Placed beside the measured box and not in it, because its room is already reserved
        // separately.
        if (item.separated)
            box.child(separator());
        row.child(std::move(box).child(measured(item.tool)));
    }
    // Tools without room are still laid out offstage, so their widths stay known and they can come
    // back when the window grows.
    Elements hidden;
    for (const Tool tool : plan.overflowed)
        hidden.push_back(measured(tool));
    row.child(offstage(std::move(hidden)));

    // The More button exists only when something overflowed. Its width is stored in a slot of its
    // own, apart from those of the tools.
    if (!plan.overflowed.empty()) {
        // The menu opens later, so it takes copies of the overflowed tools and the state, and a
        // weak reference to the editor.
        const MenuBuilder more = [tools = plan.overflowed, state,
                                  weak = weak_from(&editor)](PopupMenu& menu, Context& context) {
            more_menu(menu, tools, state, weak, context);
        };
        row.child(widths.measure(
            h_flex().flex_row_dir().flex_none().items_center().pe(0.25_rem).child(tamsi::DropdownMenu(
                tool_look("visual-tb-more").icon(Icon(tamsi::IconName::Ellipsis)).tooltip("More"), more)),
            WidthSlot::button(), view));
    }

    Button raw = Button("visual-tb-raw")
                     .small()
                     .icon(Icon(tamsi::IconName::SquareTerminal))
                     .label("LaTeX")
                     .tooltip(SharedString(raw_tip()))
                     .on_click(on_editor(weak_from(&editor), [](VisualEditor& self, Context& context) {
                         self.toggle_raw();
                         context.focus(self.focus);
                     }));
    // The outlined look marks that raw LaTeX is on.
    if (state.raw)
        raw.outline();
    else
        raw.subtle();
    // The empty stretching box pushes the LaTeX button to the right end. That button does not
    // overflow into the More menu, so its width goes into a fixed slot.
    row.child(div().flex_1())
        .child(widths.measure(
            h_flex().flex_row_dir().flex_none().items_center().ps(0.25_rem).child(std::move(raw)),
            WidthSlot::fixed(0), view));
    // The row fills the width it is given, so measuring it as the container tells the next plan
    // how much room there is.
    return widths.measure(std::move(row), WidthSlot::container(), view);
}

}  // namespace

Element render_toolbar(VisualEditor& editor, Context&) {
    // Most keys leave the toolbar as it was: the row is kept while its state is.
    LayoutStyle style;
    // A kept row is placed by this style without being built, so width, height and no shrinking
    // repeat what `toolbar_row` sets on the row itself.
    style.size.width = full_length;
    style.size.height = toolbar_height;
    style.flex_shrink = 0;
    ToolbarState state = toolbar_state(editor);
    // The state is both the key and what the row is built from. Anything new that the row is to
    // show must therefore become part of `ToolbarState`, or a change to it would not redraw the
    // row.
    return memo("visual-toolbar-row", state, style,
                [&editor, state](Context& context) { return toolbar_row(editor, state, context); });
}

}  // namespace quorbin::application::visual::toolbar
