#pragma once

#include "pdf/page_image.h"
#include "support/function_ref.h"
#include "support/result.h"

#include <span>
#include <stop_token>

// These block, and may run on any thread. `scale` is in pixels a point.
namespace quorbin::pdf {

class Document;

struct RenderedPage {
    size_t page = 0;
    PageImage image;
};

/// The pages asked for, in that order, without those that the document lacks. Dark pages keep the colours of
/// their pictures.
Result<std::vector<RenderedPage>> render_page_subset(const Bytes& bytes, std::span<const size_t> pages,
                                                     Shade shade, float scale, std::stop_token stop = {});
Result<std::vector<RenderedPage>> render_page_subset(const Document& document, std::span<const size_t> pages,
                                                     Shade shade, float scale, std::stop_token stop = {});

/// Every page, as printed.
Result<std::vector<PageImage>> render_pages(const Bytes& bytes, float scale);
/// The same, each page passed to `trim` as soon as it is drawn: of a document of many pages, only what `trim`
/// leaves of them is held at once, and not every page at its full size.
Result<std::vector<PageImage>> render_pages(const Bytes& bytes, float scale,
                                            FunctionRef<void(PageImage&)> trim);
Result<std::vector<PageImage>> render_pages(const Document& document, float scale,
                                            FunctionRef<void(PageImage&)> trim);
/// The same, with an empty image in place of each page that `wanted` refuses, which is not drawn.
Result<std::vector<PageImage>> render_pages(const Document& document, float scale,
                                            FunctionRef<bool(size_t)> wanted,
                                            FunctionRef<void(PageImage&)> trim);

}  // namespace quorbin::pdf
