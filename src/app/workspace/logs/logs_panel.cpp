/*
 * Builds the log panel's elements from a LogsPanel, which carries the data to show and the
 * handlers to call. The header holds the tabs, their counts and the buttons, while the body picks
 * between the raw log, the chosen tab's cards and a line of muted text. Clicks change nothing
 * here: they go out through the panel's handlers, apart from copying, which writes to the
 * clipboard directly. Cards are addressed by their position in the report, not by their row in the
 * list, and handlers and element ids both rely on that.
 */
#include "app/workspace/logs/logs_panel.h"

#include "core/logs/card_list.h"
#include "core/toolchain/hints.h"
#include "platform/element/uniform_list.h"
#include "platform/ui.h"
#include "support/strings.h"
#include "tamsi/component/controls/button.h"
#include "tamsi/component/controls/icon.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::application::logs {

using namespace tamsi;
using core::DiagnosticKind;
using core::logs::Card;
using core::logs::Report;

namespace {

// The order here is the order on screen, and a kind's position also numbers its button's id. The
// raw log has no kind, so its tab is added separately.
constexpr std::array tabs{DiagnosticKind::Error, DiagnosticKind::Warning, DiagnosticKind::BadBox};

Hsla accent(DiagnosticKind kind) {
    // The last kind breaks out to the final return, so there is a value on every path without a
    // default case that would keep a compiler from pointing out a new kind.
    switch (kind) {
    case DiagnosticKind::Error: return theme().colors.danger_background;
    case DiagnosticKind::Warning: return theme().colors.warning_background;
    case DiagnosticKind::BadBox: break;
    }
    return theme().colors.muted_foreground;
}

std::string_view empty_text(DiagnosticKind kind) {
    switch (kind) {
    case DiagnosticKind::Error: return "No errors.";
    case DiagnosticKind::Warning: return "No warnings.";
    case DiagnosticKind::BadBox: break;
    }
    return "No bad boxes.";
}

Element muted_text(std::string_view text) {
    return div().p(0.75_rem).text_sm().text_color(theme().colors.muted_foreground).child(std::string(text));
}

void copy(std::string text, std::string_view notice, Context& context) {
    app().write_clipboard(ClipboardItem::from_text(std::move(text)));
    push_notification(context, std::string(notice));
}

// Null both before there is an outcome and for an outcome without a report. The panel's outcome
// pointer itself must be set, as it is dereferenced unchecked.
const Report* report_of(const LogsPanel& panel) {
    const auto* report = *panel.outcome ? (*panel.outcome)->report() : nullptr;
    return report ? report->get() : nullptr;
}

Element render_tab(const LogsPanel& panel, size_t position, const Report* report) {
    const DiagnosticKind kind = tabs[position];
    // Counted from the whole report, because panel.cards holds the cards of the chosen tab alone
    // while the other tabs show their numbers too.
    const auto count = report ? std::ranges::count(report->cards, kind, &Card::kind) : 0;
    Div number = div().child(fmt::format("{}", count));
    // A zero keeps the button's own text colour, and so does the count of bad boxes, however high.
    if (count > 0 && kind != DiagnosticKind::BadBox)
        number.text_color(accent(kind));
    return Button({"log-tab", position})
        .small()
        .subtle()
        .selected(panel.tab == kind)
        .on_click([choose = panel.choose_tab, kind](Context& context) { choose(kind, context); })
        .child(h_flex()
                   .flex_row_dir()
                   .gap(0.25_rem)
                   .child(std::string(tab_label(kind)))
                   .child(std::move(number)));
}

Element render_header(const LogsPanel& panel, const Report* report) {
    // In a narrow panel the tabs are cut off, not the buttons that copy and close.
    Div tabs_row = h_flex().flex_row_dir().gap(0.25_rem);
    for (size_t position = 0; position < tabs.size(); ++position)
        tabs_row.child(div().flex_none().child(render_tab(panel, position, report)));
    tabs_row.child(div().flex_none().child(
        Button("log-tab-raw")
            .small()
            .subtle()
            .selected(!panel.tab)
            .label("Raw log")
            .on_click([choose = panel.choose_tab](Context& context) { choose(std::nullopt, context); })));
    Div header = h_flex()
                     .flex_row_dir()
                     .flex_none()
                     .border_b(1_px)
                     .border_color(theme().colors.border)
                     .px(0.5_rem)
                     .py(0.25_rem)
                     .gap(0.25_rem)
                     .child(div().flex_1().min_w(0_px).overflow_hidden().child(std::move(tabs_row)));
    // Offered only while the raw log is chosen and there is one to copy. The closure holds its own
    // copy of the lines, so a click copies the log that this header was built for, and they are
    // joined only then.
    if (!panel.tab && report) {
        header.child(Button("copy-raw-log")
                         .small()
                         .subtle()
                         .icon(Icon(IconName::Copy))
                         .tooltip("Copy log")
                         .on_click([lines = report->lines](Context& context) {
                             copy(join(lines, "\n"), "Log copied to clipboard.", context);
                         }));
    }
    header.child(Button("close-logs")
                     .small()
                     .subtle()
                     .icon(Icon(IconName::Close))
                     .tooltip(panel.close_tooltip)
                     .on_click([close = panel.close](Context& context) { close(context); }));
    return header;
}

Element render_raw_log(std::shared_ptr<const Report> report) {
    // Read before the pointer is moved into the closure: within the call below, the order in which
    // arguments are evaluated is unspecified, and the report could already be gone from this
    // variable.
    const size_t count = report->lines.size();
    return uniform_list("raw-log", count,
                        [report = std::move(report)](Range rows, Context&) {
                            Elements built;
                            // The range is half open, and only the rows asked for are built, which
                            // keeps a log of many thousand lines cheap to show. The closure shares
                            // ownership of the report, so the lines outlive this call.
                            for (size_t row = rows.start; row < rows.end; ++row) {
                                built.push_back(div()
                                                    .px(0.5_rem)
                                                    .text_xs()
                                                    .font_family(theme().mono_font_family)
                                                    .whitespace_nowrap()
                                                    .child(report->lines[row]));
                            }
                            return built;
                        })
        .size_full();
}

// The card at `index` must have a hint, which is dereferenced unchecked; render_card calls this
// only for those that do. The hint's row comes first, then whatever the install row yields for the
// card.
Element render_hint(const LogsPanel& panel, const Report& report, size_t index, Context& context) {
    const Card& card = report.cards[index];
    Div row = h_flex()
                  .flex_row_dir()
                  .gap(0.5_rem)
                  .px(0.5_rem)
                  .py(0.25_rem)
                  .rounded(theme().radius)
                  .bg(theme().colors.muted_background)
                  .text_xs()
                  .child(div().flex_1().min_w(0_px).child("Hint: " + card.hint->text));
    // Only advice that names an engine gets the button. The engine is captured by value, since the
    // click comes after this function has returned.
    if (auto engine = card.hint->engine) {
        row.child(Button({"switch-engine", index})
                      .small()
                      .outline()
                      .label(fmt::format("Use {}", core::hints::display_name(*engine)))
                      .on_click([switch_engine = panel.switch_engine, engine = *engine](Context& context) {
                          switch_engine(engine, context);
                      }));
    }
    Div column = v_flex().gap(0.25_rem).child(std::move(row));
    // Both checks are needed: calling an empty std::function throws, and a set one may still
    // answer that this card has nothing to install.
    if (panel.install_row) {
        if (auto install = panel.install_row(report, index, context))
            column.child(div().px(0.5_rem).child(std::move(*install)));
    }
    return column;
}

Element render_card(const LogsPanel& panel, const Report& report, size_t index, Context& context) {
    const Card& card = report.cards[index];
    const Hsla muted = theme().colors.muted_foreground;
    Div text = v_flex().flex_1().min_w(0_px).child(card.title());
    // The source text around the place is joined from its two halves and cut to a single line, so
    // that a long one cannot widen the card.
    if (card.site) {
        text.child(div()
                       .text_xs()
                       .font_family(theme().mono_font_family)
                       .text_color(muted)
                       .truncate()
                       .child(card.site->before + card.site->after));
    }
    Div header = h_flex()
                     .flex_row_dir()
                     .id({"diagnostic", index})
                     .gap(0.5_rem)
                     .px(0.5_rem)
                     .py(0.375_rem)
                     .border(1_px)
                     .border_color(theme().colors.border)
                     .rounded(theme().radius)
                     .child(div().w(3_px).self_stretch().rounded_full().bg(accent(card.kind)))
                     .child(std::move(text))
                     .child(div()
                                .flex_none()
                                .text_xs()
                                .font_family(theme().mono_font_family)
                                .text_color(muted)
                                .child(one_line(card.location())))
                     .child(div()
                                .id({"copy-diagnostic-slot", index})
                                .flex_none()
                                .on_click([](Context& context) { context.stop_propagation(); })
                                .child(Button({"copy-diagnostic", index})
                                           .small()
                                           .subtle()
                                           .icon(Icon(IconName::Copy))
                                           .tooltip("Copy diagnostic")
                                           .on_click([text = card.copy_text()](Context& context) {
                                               // The button lies inside the clickable header, so
                                               // without this a copy would open the card's file as
                                               // well. The slot around the button stops clicks in
                                               // the same way.
                                               context.stop_propagation();
                                               copy(text, "Diagnostic copied to clipboard.", context);
                                           })));
    // A card without a project file gets no pointer cursor, hover colour or click handler, as
    // there would be nothing to open.
    if (card.project_file) {
        header.cursor_pointer()
            .hover(Style().bg(theme().colors.list_hover_background))
            .on_click([open = panel.open_card, index](Context& context) { open(index, context); });
    }
    // The hint goes beside the header in the column and not into it, so clicks on its buttons do
    // not pass through the header's handler.
    Div column = v_flex().gap(0.25_rem).child(std::move(header));
    if (card.hint)
        column.child(render_hint(panel, report, index, context));
    return column;
}

// The closure builds rows after this call returns, so it holds a copy of the panel and a share of
// the report. A row is translated through the tab's indices: if they are 2 and 5, row 1 draws the
// report's card 5, and 5 is what its handlers receive.
Element render_cards(const LogsPanel& panel, std::shared_ptr<const Report> report) {
    return list(panel.list,
                [panel, report = std::move(report),
                 indices = panel.cards->indices()](size_t row, Context& context) -> Element {
                    Div item = div().px(0.5_rem).pt(0.5_rem);
                    // Each row has space above it only, so the last one adds the space at the
                    // bottom.
                    if (row + 1 == indices.size())
                        item.pb(0.5_rem);
                    return std::move(item.child(render_card(panel, *report, indices[row], context)));
                })
        .size_full()
        .text_sm();
}

Element render_body(const LogsPanel& panel) {
    // The first star follows the panel's pointer and the second opens the optional, which may be
    // empty before the first compile.
    const auto* outcome = *panel.outcome ? &**panel.outcome : nullptr;
    if (const auto* report = outcome ? outcome->report() : nullptr) {
        if (!panel.tab)
            return render_raw_log(*report);
        if (panel.cards->size() > 0)
            return render_cards(panel, *report);
        // The tab has a value here, since the raw log has returned above.
        return muted_text(empty_text(*panel.tab));
    }
    // Reached only without a report. A stopped compile is told apart; no outcome, or one of
    // another sort without a report, gets the general prompt.
    if (outcome && std::holds_alternative<compile::Outcome::Stopped>(outcome->value))
        return muted_text("Compile stopped.");
    return muted_text("Compile to see errors and warnings.");
}

}  // namespace

std::string_view tab_label(DiagnosticKind kind) {
    switch (kind) {
    case DiagnosticKind::Error: return "Errors";
    case DiagnosticKind::Warning: return "Warnings";
    case DiagnosticKind::BadBox: break;
    }
    return "Bad boxes";
}

// The header keeps its own height and the body takes the rest. The zero minimum lets the body
// become smaller than its content, so that the lists scroll inside it instead of pushing the panel
// larger.
Element render_logs(const LogsPanel& panel, Context&) {
    return v_flex()
        .size_full()
        .child(render_header(panel, report_of(panel)))
        .child(div().flex_1().min_h(0_px).child(render_body(panel)));
}

}  // namespace quorbin::application::logs
