/*
 * Draws the find bar and the texts that stand over or in place of the pages. The bar reads its
 * query and matches from find_ and sends its buttons to the methods that close it or step through
 * matches; the free functions depend only on their arguments and the theme.
 */
#include "app/pdf_view/actions.h"
#include "app/pdf_view/parts.h"
#include "platform/input/keystroke.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/controls/button.h"
#include "tamsi/component/controls/kbd.h"
#include "tamsi/component/input/input.h"
#include "tamsi/component/theme/theme.h"

#include <array>

namespace quorbin::application::pdf_view {

using namespace tamsi;

namespace {

// Holds views, not copies, so the strings behind them must outlive the object.
struct EmptyText {
    std::string_view title;
    std::string_view hint;
};

}  // namespace

// Calls value() on the parse, so `binding` must be a well-formed keystroke, as the literals passed
// in this code are meant to be.
std::string key_cap(std::string_view binding) {
    return Kbd::format(Keystroke::parse(binding).value());
}

// Dereferences find_ unchecked, so open_find must have made it first. The "PdfFind" context is
// what lets the Escape binding of bindings() reach close_find here. Enter and Shift+Enter appear
// only in tooltips: on_find_event handles them, so a change of keys must be made there too.
Element PdfView::render_find_bar(Context&) {
    const auto& colors = theme().colors;
    const bool none = find_->matches.empty();
    auto button = [&](std::string_view id, IconName icon, std::string tooltip) {
        return Button(id).xsmall().subtle().icon(Icon(icon)).tooltip(SharedString(tooltip));
    };
    // The counter's minimum width keeps the step buttons from shifting as short counts change, and
    // the empty flex_1 box pushes the close button to the far end.
    return h_flex()
        .flex_row_dir()
        .key_context("PdfFind")
        .on_action<CloseFind>(Context::listener(this, &PdfView::close_find))
        .flex_none()
        .px(0.5_rem)
        .py(0.25_rem)
        .gap(0.25_rem)
        .bg(colors.background)
        .border_b(1_px)
        .border_color(colors.border)
        .child(div().w(16_rem).child(Input(find_->input).small()))
        .child(div()
                   .min_w(5_rem)
                   .px(0.25_rem)
                   .text_xs()
                   .text_color(colors.muted_foreground)
                   .child(find_->matches.counter(find_->input->value())))
        .child(button("find-prev", IconName::ChevronUp,
                      fmt::format("Previous match ({})", key_cap("shift-enter")))
                   .disabled(none)
                   .on_click(Context::listener(this, &PdfView::previous_match)))
        .child(button("find-next", IconName::ChevronDown, fmt::format("Next match ({})", key_cap("enter")))
                   .disabled(none)
                   .on_click(Context::listener(this, &PdfView::next_match)))
        .child(div().flex_1())
        .child(button("find-close", IconName::Close, fmt::format("Close ({})", key_cap("escape")))
                   .on_click(Context::listener(this, &PdfView::close_find)));
}

Element stale_banner() {
    const auto& colors = theme().colors;
    return h_flex()
        .flex_row_dir()
        .flex_none()
        .gap(0.5_rem)
        .px(0.75_rem)
        .py(0.25_rem)
        .border_b(1_px)
        .border_color(colors.border)
        .bg(colors.warning_background.opacity(0.15f))
        .text_xs()
        .child(div().text_color(colors.foreground).child("This PDF is from an earlier compile"))
        .child(div().text_color(colors.muted_foreground).child("The last compile made no PDF"));
}

Element empty_state(CompileMark mark) {
    // Static so that it is formatted once and the view that `texts` takes of it stays valid.
    static const std::string compile_hint = fmt::format("Press {} to compile", key_cap("cmd-enter"));
    const std::array<EmptyText, 3> texts{{
        {"Recompile to see the PDF", compile_hint},
        {"Compiling…", "The PDF shows here when it is ready"},
        {"The last compile made no PDF", "The header or the log says why"},
    }};
    // The rows follow the order of CompileMark: Failed is 2 and picks the third. A new or moved
    // enumerator needs its row changed to match.
    const EmptyText& text = texts[static_cast<size_t>(mark)];
    const Hsla muted = theme().colors.muted_foreground;
    return v_flex()
        .items_center()
        .gap(0.25_rem)
        .child(div().text_sm().text_color(muted).child(text.title))
        .child(div().text_xs().text_color(muted.opacity(0.75f)).child(text.hint));
}

}  // namespace quorbin::application::pdf_view
