/*
 * Does the blocking work of opening a PDF in two steps. `load_first_pages` reads the file, lays it
 * out and draws the pages in view, and fails as a whole if a needed step fails. `load_extras`
 * works from the bytes already read and reports no error, only empty fields.
 */
#include "pdf/load.h"

#include "os/files.h"
#include "os/worker_pool.h"
#include "pdf/engine/document.h"

#include <numeric>

namespace quorbin::pdf {

Result<FirstPages> load_first_pages(const LoadRequest& request, std::stop_token stop) {
    FirstPages loaded;
    // Without metadata the load goes on, and `modified` stays empty.
    if (const auto metadata = os::metadata(request.path))
        loaded.modified = metadata->modified;
    loaded.bytes = std::make_shared<const std::string>(
        TRY(with_context(os::read_file(request.path), "reading {}", request.path)));
    Document document = TRY(Document::open(loaded.bytes));

    std::vector<PageSize> sizes;
    for (const PageFrame& page : document.pages())
        sizes.push_back(page.size);
    // The zoom of 1 is provisional: the real factor depends on the largest page, which the layout
    // has to know first. The raster scale and the pages in view depend on that factor in turn.
    loaded.layout = PageLayout(std::move(sizes), 1, request.view.width);
    loaded.layout.set_zoom(
        request.zoom.factor(loaded.layout.largest(), request.view.width, request.view.height));
    loaded.kind = {raster_scale(loaded.layout.zoom(), request.scale_factor), request.shade};
    loaded.in_view = pages_on_screen(loaded.layout, request.view);

    std::vector<size_t> pages(loaded.in_view.size());
    std::iota(pages.begin(), pages.end(), loaded.in_view.start);
    loaded.pages =
        TRY(render_page_subset(document, pages, request.shade, loaded.kind.scale, std::move(stop)));
    // Freeing the objects of a book's page tree takes about as long as drawing a page, and the pages wait
    // for it no longer.
    os::drop_in_background(std::move(document));
    return loaded;
}

Extras load_extras(const Path& path, const Bytes& bytes, std::stop_token stop) {
    Extras extras;
    if (auto links = extract_links(bytes))
        extras.links = std::move(*links);
    if (stop.stop_requested())
        return extras;
    // "paper.pdf" becomes "paper.synctex.gz" in the same folder.
    const Path synctex_path = Path(path).replace_extension("synctex.gz");
    // Failing to load counts as damage only if the file exists; a PDF without one is normal.
    if (auto synctex = SyncTex::load(synctex_path))
        extras.synctex = std::move(*synctex);
    else
        extras.synctex_damaged = os::exists(synctex_path);
    return extras;
}

}  // namespace quorbin::pdf
