/*
 * Moves the view over the pages and keeps the zoom and the page-number box. Each move takes the
 * present rectangle from view_rect, has a pdf function work out the target, and hands that to
 * scroll_to. Zoom changes go through fit_zoom, which keeps layout, scroll offset and zoom_ in
 * step.
 */
#include "app/common/debounce.h"
#include "app/pdf_view/parts.h"
#include "app/preferences/prefs.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/events.h"
#include "tamsi/base/input/state.h"

#include <fmt/format.h>

namespace quorbin::application::pdf_view {

using tamsi::base::input::InputEvent;

namespace {

/// A run of zoom changes is saved once, with the last.
constexpr auto zoom_save_pause = std::chrono::milliseconds(500);
/// Pages are wanted before the view has been measured.
constexpr float least_range_height = 800;

}  // namespace

void select_for_typing(InputState& input) {
    input.focus();
    // Ends the run of edits that the undo history would join, so typing over the selection is an
    // undo step of its own.
    input.buffer().history().break_transaction_coalescing();
    select_all(input);
}

// Scroll offsets are negative further down while column coordinates grow, hence the signs: an
// offset of -300 gives a top of 300. scroll_to must stay the inverse.
pdf::Viewport PdfView::view_rect() const {
    const Point offset = scroll_.offset();
    return {-offset.x, -offset.y, viewport_.width, viewport_.height};
}

pdf::Viewport PdfView::range_view() const {
    pdf::Viewport view = view_rect();
    // Takes the largest of three heights: a page area of 600 in a scroll area of 500 still gives
    // 800. The top stays, so the range only grows downwards.
    view.height = std::max({view.height, scroll_.bounds().size.height, least_range_height});
    return view;
}

void PdfView::scroll_to(const pdf::Viewport& view) {
    scroll_.set_offset({-view.left, -view.top});
}

void PdfView::apply_zoom() {
    fit_zoom();
    notify();
}

// With no document, zoom_ is still worked out from the choice. With one, pdf::apply_zoom gets the
// old rectangle and returns the one to scroll to, and zoom_ is read from the layout afterwards.
// The rasters come last, once all three agree.
void PdfView::fit_zoom() {
    if (!loaded_) {
        zoom_ = zoom_choice_.factor({}, 0, 0);
    } else {
        scroll_to(pdf::apply_zoom(loaded_->layout, view_rect(), zoom_choice_));
        zoom_ = loaded_->layout.zoom();
    }
    refresh_raster();
}

void PdfView::set_zoom(pdf::Zoom choice) {
    zoom_choice_ = choice;
    apply_zoom();
    // Replacing the task cancels the save that was waiting: changes at 0, 200 and 400 ms lead to
    // one save, at about 900 ms.
    zoom_save_task_ = debounce::after(
        zoom_save_pause, *this, [choice] { Prefs::edit([&](Prefs& prefs) { prefs.pdf_zoom = choice; }); });
}

// Counts from 0, and gives 0 without a document too, so a caller that must tell these apart checks
// loaded_.
size_t PdfView::current_page() const {
    return loaded_ ? pdf::current_page(loaded_->layout, view_rect()) : 0;
}

void PdfView::next_page() {
    if (!loaded_ || loaded_->page_count() == 0)
        return;
    scroll_to(pdf::at_next_page(loaded_->layout, view_rect()));
    notify();
}

void PdfView::prev_page() {
    if (!loaded_ || loaded_->page_count() == 0)
        return;
    scroll_to(pdf::at_previous_page(loaded_->layout, view_rect()));
    notify();
}

void PdfView::first_page() {
    if (!loaded_ || loaded_->page_count() == 0)
        return;
    scroll_to(pdf::at_page(loaded_->layout, view_rect(), 0));
    notify();
}

void PdfView::last_page() {
    // With no pages, page_count() - 1 below would wrap round to the largest size_t.
    if (!loaded_ || loaded_->page_count() == 0)
        return;
    scroll_to(pdf::at_page(loaded_->layout, view_rect(), loaded_->page_count() - 1));
    notify();
}

void PdfView::open_page_jump(Context& context) {
    if (!loaded_ || loaded_->page_count() == 0)
        return;
    auto input =
        tamsi::base::input::make_input(context, {.default_value = fmt::format("{}", current_page() + 1)});
    auto subscription = subscribe_in<InputEvent>(context.handle(), input, &PdfView::on_page_jump_event);
    // Replaces a box that is already open, together with its subscription.
    page_jump_.emplace(PageJump{input, std::move(subscription)});
    input.update(select_for_typing);
    notify();
}

void PdfView::on_page_jump_event(const InputEvent& event, Context& context) {
    if (event.kind == InputEvent::PressEnter)
        commit_page_jump(context);
    else if (event.kind == InputEvent::Blur)
        cancel_page_jump();
}

void PdfView::commit_page_jump(Context& context) {
    // Takes the box out before the focus moves, so that a Blur caused by the move finds nothing to
    // cancel.
    auto jump = std::exchange(page_jump_, std::nullopt);
    if (!jump)
        return;
    if (loaded_) {
        // Text that yields no page closes the box without scrolling.
        if (const auto page = pdf::typed_page(jump->input->value(), loaded_->page_count()))
            scroll_to(pdf::at_page(loaded_->layout, view_rect(), *page));
    }
    context.focus(focus_);
    notify();
}

// Leaves the focus alone, unlike commit_page_jump: on a Blur it has already gone elsewhere.
void PdfView::cancel_page_jump() {
    if (std::exchange(page_jump_, std::nullopt))
        notify();
}

bool PdfView::input_focused(const Context& context) const {
    if (page_jump_ && page_jump_->input->focus_handle().is_focused(context))
        return true;
    // find_shown_ is checked as well, because find_ and its field outlive the bar.
    return find_shown_ && find_ && find_->input->focus_handle().is_focused(context);
}

}  // namespace quorbin::application::pdf_view
