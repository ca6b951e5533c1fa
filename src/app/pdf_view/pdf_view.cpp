/*
 * Brings a PDF into the view in stages. load reads and renders the first pages in the background,
 * and show_first_pages puts them in place of the old document. One further task then reads links
 * and SyncTeX, and after them the text. Those later results carry the bytes they were made from
 * and are ignored once loaded_ holds others. Clearing the view cancels whatever stage is under
 * way.
 */
#include "app/pdf_view/pdf_view.h"

#include "app/pdf_view/colours.h"
#include "app/pdf_view/rasters.h"
#include "app/preferences/prefs.h"
#include "os/worker_pool.h"
#include "pdf/load.h"
#include "platform/entity/global.h"
#include "platform/window/app.h"
#include "support/log.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::application::pdf_view {

void FindState::reset() {
    matches.replace({});
    // Cancelling alone may come too late for a search that has finished; the new number makes
    // show_matches refuse its result.
    ++generation;
    task.cancel();
}

PdfView::PdfView(std::string title, const Prefs& prefs, Context& context)
    : title_(std::move(title)),
      home_window_(context.handle()),
      host_window_(context.handle()),
      last_window_(context.handle()),
      zoom_choice_(prefs.pdf_zoom),
      scale_factor_(context.scale_factor()),
      open_url_([](const std::string& address) { log::if_failed(app().desktop().open_url(address)); }) {
    // The first view takes the choice from the preferences; later ones keep the choice already in
    // force.
    if (!has_global<colours::CurrentColours>())
        set_global(colours::CurrentColours{prefs.pdf_colours});
    // Theme and choice both decide wanted_shade(), so a change in either recolours the pages.
    keep(observe_global<tamsi::Theme>(callback(&PdfView::recolour)));
    keep(observe_global<colours::CurrentColours>(callback(&PdfView::recolour)));
}

PdfView::~PdfView() = default;

void PdfView::load(Path path) {
    const auto metadata = os::metadata(path);
    // Copies `path`, so it must come before the request, which moves from it. If the metadata
    // cannot be read, the time stays empty.
    loading_ = Loading{path, metadata ? std::optional(metadata->modified) : std::nullopt};
    const pdf::LoadRequest request{
        .path = std::move(path),
        .view = view_rect(),
        .zoom = zoom_choice_,
        .scale_factor = scale_factor_,
        .shade = colours::wanted_shade(),
    };
    // The text, links and SyncTeX of the document shown keep coming: this load may fail and leave it.
    auto work = [request](std::stop_token stop) -> Result<FirstRasters> {
        // TRY returns the error of a failed load at once, so first_rasters runs only on pages that
        // were read.
        return first_rasters(request.path, TRY(pdf::load_first_pages(request, std::move(stop))));
    };
    auto show = callback([](PdfView& self, Result<FirstRasters>& first) { self.show_first_pages(first); });
    // The new pages are what the user waits for, as after a compile: on a busy machine background work
    // would wait for a processor at each wake.
    load_task_ = spawn([=]() mutable -> Task<> {
        auto first = co_await in_background(std::move(work), os::Priority::Awaited);
        show(first);
    });
}

bool PdfView::is_loading(const Path& path, std::optional<os::FileTime> modified) const {
    // The time must match too: the same path written again by a newer compile does not count as
    // being loaded.
    return loading_ && loading_->path == path && loading_->modified == modified;
}

// Runs for success and failure alike. A failure ends the load and resets the mark but leaves
// loaded_ as it was, so the older pages stay on show.
void PdfView::show_first_pages(Result<FirstRasters>& first) {
    loading_.reset();
    compile_mark_ = CompileMark::Idle;
    if (!first) {
        emit(PdfEvent(LoadFailed{first.error().chain()}));
        notify();
        return;
    }
    pdf::FirstPages& pages = first->pages;
    // The pages, text, links and SyncTeX of the PDF shown until now: a book's take milliseconds to free.
    drop_loaded();
    // Text and links start as empty lists, not null, because the search dereferences the text
    // without a check.
    loaded_.emplace(Loaded{
        .path = std::move(first->path),
        .modified = pages.modified,
        .bytes = std::move(pages.bytes),
        .layout = std::move(pages.layout),
        .text = std::make_shared<const std::vector<pdf::PageText>>(),
        .links = std::make_shared<const std::vector<pdf::PageLinks>>(),
    });
    loaded_->rasters.replace(pages.kind, std::move(first->images), pages.in_view);
    zoom_ = loaded_->layout.zoom();
    // Highlight, selection and pressed link refer to places in the old document and would point at
    // the wrong ones in the new.
    highlight_.clear();
    selection_.reset();
    pressed_link_.reset();
    link_task_.cancel();
    if (find_)
        find_->reset();
    fill_task_.cancel();

    // The layout was made with the zoom choice held when load was called, and set_zoom may have
    // changed it since. The shade is brought up to date below for the same reason.
    apply_zoom();
    loaded_->rasters.show_colours(colours::wanted_shade(), pages_on_screen());

    // The links and SyncTeX come first: the pointer needs only them, and a book's text takes far longer.
    auto work = [path = loaded_->path, bytes = loaded_->bytes](std::stop_token stop) {
        return pdf::load_extras(path, bytes, std::move(stop));
    };
    auto read_text = [bytes = loaded_->bytes](std::stop_token stop) {
        auto text = pdf::extract_text(bytes, std::move(stop));
        // Text that cannot be extracted becomes an empty list, which show_text does not install.
        return text ? std::move(*text) : std::vector<pdf::PageText>();
    };
    auto show = callback([bytes = loaded_->bytes](PdfView& self, pdf::Extras& extras) {
        self.show_extras(bytes, std::move(extras));
    });
    auto show_text = callback([bytes = loaded_->bytes](PdfView& self, std::vector<pdf::PageText>& text) {
        self.show_text(bytes, std::move(text));
    });
    // One task runs both readings in turn, and assigning it cancels those for the previous
    // document.
    extras_task_ = spawn([=]() mutable -> Task<> {
        auto extras = co_await in_background(std::move(work));
        show(extras);
        auto text = co_await in_background(std::move(read_text));
        show_text(text);
    });
    // Emitted once loaded_ is filled, so that a host which asks for the document finds the new
    // one.
    emit(PdfEvent(Shown{}));
    notify();
}

void PdfView::show_extras(pdf::Bytes bytes, pdf::Extras extras) {
    if (!loaded_ || loaded_->bytes != bytes)
        return;
    loaded_->synctex =
        extras.synctex ? std::make_shared<const pdf::SyncTex>(std::move(*extras.synctex)) : nullptr;
    loaded_->synctex_damaged = extras.synctex_damaged;
    // Set before the waiting jump runs, so that the jump finds the reading finished.
    loaded_->extras_read = true;
    if (!extras.links.empty())
        loaded_->links = std::make_shared<const std::vector<pdf::PageLinks>>(std::move(extras.links));
    // Emptied before the call, so the jump is made once even if it leads to another being stored.
    if (auto jump = std::exchange(waiting_jump_, nullptr)) {
        if (Result<> done = jump(*this); !done)
            emit_notice(done.error().message());
    }
    notify();
}

void PdfView::show_text(pdf::Bytes bytes, std::vector<pdf::PageText> text) {
    if (!loaded_ || loaded_->bytes != bytes)
        return;
    if (!text.empty())
        loaded_->text = std::make_shared<const std::vector<pdf::PageText>>(std::move(text));
    // A query typed before the text came was searched in an empty list, so it is searched again,
    // without scrolling.
    if (find_shown_ && find_)
        refind(false);
    notify();
}

void PdfView::drop_loaded() {
    // loaded_ is empty as soon as the exchange returns, before the old document has been freed.
    if (loaded_)
        os::drop_in_background(*std::exchange(loaded_, std::nullopt));
}

void PdfView::clear() {
    drop_loaded();
    // Compiling is kept, as clearing the view does not stop a compile.
    if (compile_mark_ == CompileMark::Failed)
        compile_mark_ = CompileMark::Idle;
    highlight_.clear();
    selection_.reset();
    dragging_ = false;
    page_jump_.reset();
    if (find_)
        find_->reset();
    load_task_.cancel();
    // Reset along with the task, or is_loading would go on reporting the cancelled load.
    // zoom_save_task_ is left to run, so a zoom just chosen is still saved.
    loading_.reset();
    extras_task_.cancel();
    waiting_jump_ = nullptr;
    link_task_.cancel();
    pressed_link_.reset();
    raster_task_.cancel();
    fill_task_.cancel();
    notify();
}

void PdfView::set_compile_mark(CompileMark mark) {
    // Stores the new mark and compares the old one in a single step, so setting the same mark
    // again causes no redraw.
    if (std::exchange(compile_mark_, mark) != mark)
        notify();
}

void PdfView::set_host_window(WindowHandle window) {
    if (std::exchange(host_window_, window) != window)
        notify();
}

void PdfView::emit_notice(std::string text) const {
    emit(PdfEvent(Notice{std::move(text)}));
}

}  // namespace quorbin::application::pdf_view
