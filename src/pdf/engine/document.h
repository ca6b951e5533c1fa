#pragma once

#include "pdf/engine/object.h"
#include "pdf/geometry.h"
#include "pdf/page_image.h"
#include "pdf/page_text.h"
#include "pdf/recolour.h"
#include "support/result.h"

struct pdf_document;

namespace quorbin::pdf {

/// A page as the page tree describes it.
struct PageFrame {
    Object dictionary;
    PageSize size;        ///< As displayed: cropped and rotated.
    Transform transform;  ///< From the page's own coordinates to the displayed ones.
};

/// An open PDF: all that we ask of the PDF library. It belongs to one job on one thread, whose pages share
/// its fonts and images. Other jobs open the same bytes for themselves.
class Document {
public:
    /// Fails for what is no PDF, is damaged beyond repair, or needs a password.
    static Result<Document> open(Bytes bytes);
    /// How many times this process has begun to open one, on any thread: each open reads the file's
    /// structure and loads its fonts anew.
    static size_t opened();
    /// How many pages this process has rasterised, on any thread.
    static size_t rasterised();

    Document(Document&&) = default;

    /// As the file claims. In a damaged one `pages` finds fewer.
    size_t page_count() const { return page_count_; }
    /// The pages up to the first that cannot be found. Their content is not read.
    std::vector<PageFrame> pages() const;
    Object catalog() const;

    struct Raster {
        PageImage image;
        bool has_pictures = false;  ///< Without any, `placed_images` need not be asked.
    };

    /// The page on white, at `scale` pixels a point. Fails if the raster would be too large.
    Result<Raster> rasterise(size_t page, float scale) const;
    /// Where the pictures land in that raster, in drawing order.
    std::vector<PlacedImage> placed_images(size_t page, float scale) const;
    /// The glyphs of a page that stand for some text.
    PageText text(size_t page) const;

private:
    Document() = default;

    Bytes bytes_;
    std::shared_ptr<fz_context> context_;
    std::shared_ptr<pdf_document> document_;
    size_t page_count_ = 0;
};

}  // namespace quorbin::pdf
