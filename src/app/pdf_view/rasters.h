#pragma once

#include "app/pdf_view/pdf_view.h"
#include "pdf/load.h"

// Rasters of pages as the interface draws them. These block, and run on workers.
namespace quorbin::application::pdf_view {

using Images = Rasters::Cache::Images;

struct FirstRasters {
    Path path;
    pdf::FirstPages pages;  ///< Without their rasters, which are in `images`.
    Images images;
};

FirstRasters first_rasters(Path path, pdf::FirstPages pages);

/// `pages`, leaving out those that the document lacks.
Result<Images> render_images(const pdf::Bytes& bytes, std::span<const size_t> pages, pdf::RasterKind kind,
                             std::stop_token stop);

}  // namespace quorbin::application::pdf_view
