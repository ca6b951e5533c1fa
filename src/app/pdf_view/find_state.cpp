/*
 * Searches the text of the document on show. Opening the bar, editing the query or the arrival of
 * the text leads to refind, which searches in the background and passes the result to
 * show_matches. Results for an older search or another text are dropped on the way. find_ survives
 * closing the bar, so its query is there when the bar opens again.
 */
#include "app/pdf_view/parts.h"
#include "support/strings.h"
#include "tamsi/base/input/events.h"
#include "tamsi/base/input/state.h"

namespace quorbin::application::pdf_view {

using tamsi::base::input::InputEvent;

FindState PdfView::make_find(std::string text, Context& context) {
    auto input = tamsi::base::input::make_input(
        context, {.placeholder = "Find in PDF", .default_value = std::move(text)});
    // Subscribes before `input` is moved into the result.
    auto subscription = subscribe<InputEvent>(input, &PdfView::on_find_event);
    return {.input = std::move(input), .subscription = std::move(subscription)};
}

void PdfView::open_find(Context& context) {
    if (!find_)
        find_ = make_find("", context);
    find_shown_ = true;
    find_->input.update(select_for_typing);
    // While the bar is hidden, show_text does not search, so the kept matches may be out of date.
    refind(true);
    notify();
}

void PdfView::close_find(Context& context) {
    find_shown_ = false;
    context.focus(focus_);
    notify();
}

void PdfView::on_find_event(const InputEvent& event) {
    if (event.kind == InputEvent::Change)
        refind(true);
    else if (event.kind == InputEvent::PressEnter)
        event.shift ? previous_match() : next_match();
}

void PdfView::refind(bool jump) {
    if (!find_)
        return;
    std::string query = find_->input->value();
    // Counted before the early return below, so that a result still on its way cannot bring
    // matches back for a query just emptied.
    const std::uint64_t generation = ++find_->generation;
    // Trimming only decides whether there is a query: two spaces clear the matches, while " a" is
    // searched with its space.
    if (trim(query).empty() || !loaded_) {
        find_->matches.replace({});
        find_->task.cancel();
        notify();
        return;
    }
    auto work = [pages = loaded_->text, query = std::move(query)](std::stop_token stop) {
        return pdf::find_all(*pages, query, std::move(stop));
    };
    auto show =
        callback([generation, jump, pages = loaded_->text](PdfView& self, std::vector<pdf::Match>& found) {
            // Compares pointers, not contents: matches found in one text are not shown over
            // another.
            if (self.loaded_ && self.loaded_->text == pages)
                self.show_matches(generation, std::move(found), jump);
        });
    find_->task = spawn([=]() mutable -> Task<> {
        auto found = co_await in_background(std::move(work));
        show(found);
    });
}

void PdfView::show_matches(std::uint64_t generation, std::vector<pdf::Match> found, bool jump) {
    // If the search for "a" was number 2 and that for "ab" is number 3, a late result of number 2
    // stops here.
    if (!find_ || find_->generation != generation)
        return;
    find_->matches.replace(std::move(found));
    // False when the search was repeated because the text arrived, so that the pages do not move
    // under the reader.
    if (jump) {
        find_->matches.select_from(current_page());
        show_current_match();
    }
    notify();
}

void PdfView::show_current_match() {
    if (!find_ || !loaded_)
        return;
    if (const auto place = find_->matches.current_place(*loaded_->text))
        scroll_to(pdf::at_match(loaded_->layout, view_rect(), *place));
}

void PdfView::next_match() {
    if (!find_)
        return;
    find_->matches.next();
    show_current_match();
    notify();
}

void PdfView::previous_match() {
    if (!find_)
        return;
    find_->matches.previous();
    show_current_match();
    notify();
}

}  // namespace quorbin::application::pdf_view
