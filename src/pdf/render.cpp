/*
 * Rasterises pages of a PDF at a given scale, either a chosen subset in a light or dark shade or
 * the whole document in page order. The overloads that take bytes open a document and pass it to
 * the ones that take a `Document`, where the work is done. The first error ends a call and
 * discards the pages finished so far.
 */
#include "pdf/render.h"

#include "os/process.h"
#include "pdf/engine/document.h"

namespace quorbin::pdf {

Result<std::vector<RenderedPage>> render_page_subset(const Bytes& bytes, std::span<const size_t> pages,
                                                     Shade shade, float scale, std::stop_token stop) {
    // Comes before the parse, so an empty request succeeds even if the bytes are not a readable
    // document.
    if (pages.empty())
        return {};
    return render_page_subset(TRY(Document::open(bytes)), pages, shade, scale, std::move(stop));
}

Result<std::vector<RenderedPage>> render_page_subset(const Document& document, std::span<const size_t> pages,
                                                     Shade shade, float scale, std::stop_token stop) {
    std::vector<RenderedPage> rendered;
    for (const size_t page : pages) {
        // Checked once per page, so a page already being rasterised is finished first.
        if (stop.stop_requested())
            return fail(os::cancelled());
        // An index past the end is skipped, so the result can be shorter than `pages`; match
        // entries by their page number, not their position.
        if (page >= document.page_count())
            continue;
        auto [image, has_pictures] = TRY(document.rasterise(page, scale));
        // Uses the same scale as the raster, so that the rectangles line up with its pixels.
        if (shade == Shade::Dark)
            darken(image, has_pictures ? document.placed_images(page, scale) : std::vector<PlacedImage>());
        rendered.push_back({page, std::move(image)});
    }
    return rendered;
}

Result<std::vector<PageImage>> render_pages(const Bytes& bytes, float scale) {
    return render_pages(bytes, scale, [](PageImage&) {});
}

Result<std::vector<PageImage>> render_pages(const Bytes& bytes, float scale,
                                            FunctionRef<void(PageImage&)> trim) {
    return render_pages(TRY(Document::open(bytes)), scale, trim);
}

Result<std::vector<PageImage>> render_pages(const Document& document, float scale,
                                            FunctionRef<void(PageImage&)> trim) {
    return render_pages(document, scale, [](size_t) { return true; }, trim);
}

Result<std::vector<PageImage>> render_pages(const Document& document, float scale,
                                            FunctionRef<bool(size_t)> wanted,
                                            FunctionRef<void(PageImage&)> trim) {
    std::vector<PageImage> images;
    for (size_t page = 0; page < document.page_count(); ++page) {
        // Stays default-constructed for an unwanted page, which keeps `images[i]` as page i: with
        // three pages and only page 1 wanted, entries 0 and 2 are placeholders.
        PageImage image;
        if (wanted(page)) {
            image = TRY(document.rasterise(page, scale)).image;
            trim(image);
        }
        // Reserving would trust the count that the file claims.
        // NOLINTNEXTLINE(performance-inefficient-vector-operation)
        images.push_back(std::move(image));
    }
    return images;
}

}  // namespace quorbin::pdf
