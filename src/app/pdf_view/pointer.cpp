#include "app/common/debounce.h"
#include "app/pdf_view/pdf_view.h"
#include "platform/task/task.h"
#include "platform/window/app.h"
#include "support/overloaded.h"

#include <functional>

namespace quorbin::application::pdf_view {

namespace {

/// A press and a release further apart than this are a drag, which opens no link.
constexpr float click_slop = 4;
/// Long enough for a second click to make it a double click, which asks for the source instead.
constexpr auto link_pause = std::chrono::milliseconds(300);
/// How long the place of a source line stays lit.
constexpr auto highlight_time = std::chrono::milliseconds(2500);

/// Why there is no SyncTeX data to go by.
Error no_synctex(const Loaded* loaded) {
    return Error(std::string(loaded && loaded->synctex_damaged
                                 ? "The SyncTeX data is damaged: compile again to write it anew."
                                 : "Recompile first: there is no SyncTeX data yet."));
}

}  // namespace

Point PdfView::to_column(Point position) const {
    return position - scroll_.bounds().origin - scroll_.offset();
}

std::optional<pdf::Caret> PdfView::caret_at(Point position) const {
    if (!loaded_)
        return std::nullopt;
    const Point at = to_column(position);
    const auto point = loaded_->layout.nearest(at.x, at.y);
    return point ? pdf::caret_at(*loaded_->text, *point) : std::nullopt;
}

std::optional<pdf::LinkId> PdfView::link_under(Point position) const {
    if (!loaded_)
        return std::nullopt;
    const Point at = to_column(position);
    const auto point = loaded_->layout.hit(at.x, at.y);
    return point ? pdf::link_at(*loaded_->links, *point) : std::nullopt;
}

void PdfView::mouse_down(Point position, int click_count, Context& context) {
    context.focus(focus_);
    pressed_link_.reset();
    if (click_count <= 1) {
        // A link is followed also before the page's text, which a selection starts from, has been read.
        if (const auto link = link_under(position))
            pressed_link_ = PressedLink{*link, position};
        if (const auto caret = caret_at(position)) {
            dragging_ = true;
            selection_ = pdf::Selection{*caret, *caret};
        }
    } else {
        link_task_.cancel();
        dragging_ = false;
        selection_.reset();
        const Point at = to_column(position);
        if (const auto point = loaded_ ? loaded_->layout.hit(at.x, at.y) : std::nullopt)
            (void)emit_inverse(*point);  // A double click where nothing is known does nothing.
    }
    notify();
}

void PdfView::drag_to(Point position) {
    if (!dragging_ || !selection_)
        return;
    // A hand that shakes a little while clicking a link selects nothing, which would keep the link closed.
    if (pressed_link_ && (position - pressed_link_->position).magnitude() <= click_slop)
        return;
    if (const auto caret = caret_at(position); caret && *caret != selection_->head) {
        selection_->head = *caret;
        notify();
    }
}

void PdfView::mouse_up(std::optional<Point> position) {
    const auto pressed = std::exchange(pressed_link_, std::nullopt);
    if (dragging_) {
        dragging_ = false;
        if (selection_ && selection_->empty())
            selection_.reset();
        notify();
    }
    if (!pressed || !position || selection_ || (*position - pressed->position).magnitude() > click_slop)
        return;
    if (link_under(*position) != pressed->link)
        return;
    // After a stall the pause may be over before the second press of a double click, which came within it,
    // has been handled: that press is heard first.
    link_task_ = [](std::move_only_function<void()> follow) -> Task<> {
        co_await sleep(link_pause);
        co_await input_handled();
        follow();
    }(callback([link = pressed->link](PdfView& self) { self.open_link(link); }));
}

void PdfView::open_link(pdf::LinkId id) {
    if (!loaded_ || id.page >= loaded_->links->size() || id.index >= (*loaded_->links)[id.page].size())
        return;
    match((*loaded_->links)[id.page][id.index].target,
          [&](const pdf::PageTarget& place) {
              if (place.page >= loaded_->page_count())
                  return;
              scroll_to(pdf::at_page(loaded_->layout, view_rect(), place.page, place.y));
              notify();
          },
          [&](const pdf::UrlTarget& url) { open_url_(url.text); },
          [&](const pdf::RefusedTarget& refused) { emit_notice(refused.notice()); });
}

std::string PdfView::selected_text() const {
    return loaded_ && selection_ ? selection_->text(*loaded_->text) : std::string();
}

void PdfView::copy_selection() {
    if (std::string text = selected_text(); !text.empty())
        app().write_clipboard(ClipboardItem::from_text(std::move(text)));
}

bool PdfView::waits_for_synctex(std::function<Result<>(PdfView&)> jump) {
    if (!loaded_ || loaded_->extras_read)
        return false;
    waiting_jump_ = std::move(jump);
    return true;
}

Result<> PdfView::emit_inverse(pdf::PagePoint point) {
    if (waits_for_synctex([point](PdfView& self) { return self.emit_inverse(point); }))
        return {};
    if (!loaded_ || !loaded_->synctex)
        return fail(no_synctex(loaded_ ? &*loaded_ : nullptr));
    const auto line = loaded_->synctex->inverse(point);
    if (!line)
        return fail("No source line found at this spot.");
    emit(PdfEvent(OpenSource{line->path, line->line}));
    return {};
}

Result<> PdfView::show_source_line(const Path& file, std::uint32_t line) {
    if (waits_for_synctex([file, line](PdfView& self) { return self.show_source_line(file, line); }))
        return {};
    if (!loaded_ || !loaded_->synctex)
        return fail(no_synctex(loaded_ ? &*loaded_ : nullptr));
    Highlight boxes = loaded_->synctex->forward(file, line);
    // From another compile than the PDF, a box may lie on a page that it lacks. TeX also records boxes that
    // it set beside the page, as a slide's for its other overlays, which would be drawn over the gap between
    // pages; one that starts at the page's edge may start a rounding inside it.
    constexpr float edge = 1;
    std::erase_if(boxes, [&](const pdf::PageRect& box) {
        if (box.page >= loaded_->page_count())
            return true;
        const pdf::PageSize page = loaded_->layout.sizes()[box.page];
        return box.rect.x0 >= page.width - edge || box.rect.x1 <= edge || box.rect.y0 >= page.height - edge ||
               box.rect.y1 <= edge;
    });
    if (boxes.empty())
        return fail("Line {} isn't in the PDF.", line);
    scroll_to(pdf::at_source_box(loaded_->layout, view_rect(), boxes.front()));
    highlight_ = std::move(boxes);
    highlight_task_ = debounce::after(highlight_time, *this, [](PdfView& self) {
        self.highlight_.clear();
        self.notify();
    });
    notify();
    return {};
}

Result<> PdfView::go_to_code() {
    if (!highlight_.empty())
        return emit_inverse(highlight_.front().center());
    const auto centre = loaded_ ? pdf::center_of(loaded_->layout, view_rect()) : std::nullopt;
    if (!centre)
        return fail("Recompile first: there is no PDF yet.");
    return emit_inverse(*centre);
}

}  // namespace quorbin::application::pdf_view
