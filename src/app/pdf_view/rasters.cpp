/*
 * Keeps page rasters in step with the zoom, the display scale and the colours. Two paths share the
 * cache: `refresh_raster` waits out a burst of changes, then has `rerender` replace the whole
 * cache, while `ensure_rasterised` adds pages missing from the present one through `fill_in`. Both
 * render on a worker and carry the document's bytes along, so that a result for another document
 * is dropped.
 */
#include "app/pdf_view/rasters.h"

#include "app/common/debounce.h"
#include "app/pdf_view/colours.h"
#include "os/worker_pool.h"
#include "pdf/render.h"

#include <numeric>

namespace quorbin::application::pdf_view {

namespace {

/// A burst of zoom steps or colour changes is rendered once, this long after the last.
constexpr auto rerender_pause = std::chrono::milliseconds(150);
/// How far the scale of a fill-in may be from its cache's: none, but for rounding.
constexpr float same_scale = 0x1p-23f;

Images to_images(std::vector<pdf::RenderedPage> pages) {
    Images images;
    images.reserve(pages.size());
    for (pdf::RenderedPage& page : pages) {
        images.emplace_back(page.page, Image::from_rgba(static_cast<int>(page.image.width),
                                                        static_cast<int>(page.image.height),
                                                        std::move(page.image.pixels)));
    }
    return images;
}

// A range from 3 up to 6 gives 3, 4, 5; an empty one gives no pages.
std::vector<size_t> pages_of(Range range) {
    std::vector<size_t> pages(range.size());
    std::iota(pages.begin(), pages.end(), range.start);
    return pages;
}

}  // namespace

FirstRasters first_rasters(Path path, pdf::FirstPages pages) {
    // Must come before the return, which moves the rest of `pages` away.
    Images images = to_images(std::move(pages.pages));
    return {std::move(path), std::move(pages), std::move(images)};
}

Result<Images> render_images(const pdf::Bytes& bytes, std::span<const size_t> pages, pdf::RasterKind kind,
                             std::stop_token stop) {
    return to_images(TRY(pdf::render_page_subset(bytes, pages, kind.shade, kind.scale, std::move(stop))));
}

pdf::RasterKind PdfView::wanted_raster() const {
    return {pdf::raster_scale(zoom_, scale_factor_), colours::wanted_shade()};
}

Range PdfView::pages_on_screen() const {
    return loaded_ ? pdf::pages_on_screen(loaded_->layout, range_view()) : Range{};
}

Range PdfView::pages_at_hand() const {
    return loaded_ ? pdf::pages_at_hand(loaded_->layout, range_view()) : Range{};
}

void PdfView::refresh_raster() {
    if (!loaded_)
        return;
    const pdf::RasterKind wanted = wanted_raster();
    // A zoom that is changed and then undone within the pause ends here, and the pending render is
    // dropped.
    if (!loaded_->rasters.is_outdated(wanted)) {
        raster_task_.cancel();
        return;
    }
    raster_task_ = debounce::after(rerender_pause, *this, [bytes = loaded_->bytes, wanted](PdfView& self) {
        self.rerender(bytes, wanted);
    });
}

void PdfView::rerender(pdf::Bytes bytes, pdf::RasterKind kind) {
    // Taken after the pause, so scrolling during it counts.
    const Range range = pages_at_hand();
    auto work = [bytes, pages = pages_of(range), kind](std::stop_token stop) {
        return render_images(bytes, pages, kind, std::move(stop));
    };
    auto show = callback([bytes, kind, range](PdfView& self, Result<Images>& images) {
        if (!images || !self.loaded_ || self.loaded_->bytes != bytes)
            return;
        // The pages of the old scale are freed on the drop thread, not between this frame and the next.
        os::drop_in_background(self.loaded_->rasters.replace(kind, std::move(*images), range));
        self.loaded_->rasterising = false;
        // A fill-in under way was meant for the cache just replaced. Cancelled, it may never reach
        // `fill_in`, hence the flag is cleared here too.
        self.fill_task_.cancel();
        self.notify();
    });
    raster_task_ = spawn([=]() mutable -> Task<> {
        auto images = co_await in_background(std::move(work));
        show(images);
    });
}

void PdfView::ensure_rasterised(Range range) {
    if (!loaded_)
        return;
    // Comes before the check of `rasterising`, so the cache is told which pages are in reach even
    // during a fill-in.
    std::vector<size_t> missing = loaded_->rasters.cache().touch(range);
    if (loaded_->rasterising || missing.empty())
        return;
    loaded_->rasterising = true;
    // The cache's own kind, not the wanted one: during a pause they differ, and new pages must
    // match those they join.
    const pdf::RasterKind kind = loaded_->rasters.cache().kind();
    auto work = [bytes = loaded_->bytes, missing = std::move(missing), kind](std::stop_token stop) {
        return render_images(bytes, missing, kind, std::move(stop));
    };
    auto show = callback([bytes = loaded_->bytes, kind](PdfView& self, Result<Images>& images) {
        self.fill_in(bytes, kind, images);
    });
    fill_task_ = spawn([=]() mutable -> Task<> {
        auto images = co_await in_background(std::move(work));
        show(images);
    });
}

void PdfView::fill_in(const pdf::Bytes& bytes, pdf::RasterKind kind, Result<Images>& images) {
    if (!loaded_ || loaded_->bytes != bytes)
        return;
    // Cleared before the checks below: left set, it would block every later fill-in, including the
    // one asked for at the end.
    loaded_->rasterising = false;
    if (!images)
        return;
    auto& cache = loaded_->rasters.cache();
    // Otherwise the zoom or the colours changed meanwhile, and the pages are asked for again below.
    if (std::abs(cache.kind().scale - kind.scale) <= same_scale && cache.kind().shade == kind.shade) {
        // Asking again for pages the document lacks would go round forever.
        if (images->empty())
            return;
        cache.insert_all(std::move(*images), pages_at_hand());
        notify();
    }
    // Pages scrolled into reach meanwhile were turned away by `rasterising`: with 3 to 5 rendered
    // and 5 to 7 now at hand, 6 and 7 follow.
    ensure_rasterised(pages_at_hand());
}

void PdfView::recolour() {
    if (loaded_)
        loaded_->rasters.show_colours(colours::wanted_shade(), pages_on_screen());
    notify();
    refresh_raster();
}

}  // namespace quorbin::application::pdf_view
