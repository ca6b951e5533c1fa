#include "pdf/engine/document.h"
#include "pdf/engine/library.h"

namespace quorbin::pdf {

using namespace engine;

namespace {

/// Whether what is being drawn only shapes a soft mask, and so never shows.
bool is_defining_mask(const fz_device& device) {
    return std::ranges::any_of(std::span(device.container, device.container_len), [](const auto& container) {
        return container.type == fz_device_container_stack_is_mask;
    });
}

/// The transparency of `image`, decoded no larger than it is drawn. `placement` maps the unit square.
std::optional<ImageMask> mask_of(fz_context* context, fz_image* image, const fz_matrix& placement) {
    // Colour keys and JPEG 2000, which is decoded on loading, carry their transparency in the image itself.
    if (!image->mask && !image->use_colorkey && !image->decoded)
        return std::nullopt;
    Pixmap pixmap(context);
    const auto decoded = attempt(context, [&] {
        fz_matrix size_hint = placement;
        pixmap.reset(fz_get_pixmap_from_image(context, image->mask ? image->mask : image, nullptr, &size_hint,
                                              nullptr, nullptr));
    });
    if (!decoded || (!image->mask && !pixmap->alpha))
        return std::nullopt;

    const fz_matrix to_pixels = fz_scale(static_cast<float>(pixmap->w), static_cast<float>(pixmap->h));
    ImageMask mask{.width = static_cast<size_t>(pixmap->w),
                   .height = static_cast<size_t>(pixmap->h),
                   .from_raster = to_transform(fz_concat(fz_invert_matrix(placement), to_pixels))};
    mask.alpha.reserve(mask.width * mask.height);
    const size_t channels = pixmap->n;
    for (size_t y = 0; y < mask.height; ++y) {
        const unsigned char* row = pixmap->samples + y * pixmap->stride;
        for (size_t x = 0; x < mask.width; ++x)
            mask.alpha.push_back(row[x * channels + channels - 1]);
    }
    return mask;
}

void record_image(fz_context* context, fz_device* device, fz_image* image, fz_matrix placement, float,
                  fz_color_params) noexcept {
    const fz_rect visible = fz_intersect_rect(fz_transform_rect(fz_unit_rect, placement),
                                              fz_device_current_scissor(context, device));
    const bool is_flat = placement.a * placement.d == placement.b * placement.c;
    if (fz_is_empty_rect(visible) || is_flat || is_defining_mask(*device))
        return;
    recorder_of<std::vector<PlacedImage>>(context).push_back(
        {{visible.x0, visible.y0, visible.x1, visible.y1}, mask_of(context, image, placement)});
}

}  // namespace

std::vector<PlacedImage> Document::placed_images(size_t index, float scale) const {
    std::vector<PlacedImage> images;
    Page page(context_.get());
    // Stencils, which are painted in the ink's colour, go to another callback.
    if (load_page(context_.get(), document_.get(), index, page))
        record_page(context_.get(), page, scale, &images,
                    [](fz_device& device) { device.fill_image = record_image; });
    return images;
}

}  // namespace quorbin::pdf
