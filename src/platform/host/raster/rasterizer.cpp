#include "platform/host/raster/rasterizer.h"

#include "platform/host/raster/glyphs.h"
#include "platform/host/raster/pictures.h"
#include "platform/host/raster/shadows.h"
#include "platform/host/raster/shapes.h"
#include "support/overloaded.h"

#include <algorithm>

namespace quorbin {

namespace {

/// Whether nothing painted before `item` can be seen in `rect`.
bool hides(const DisplayItem& item, PixelRect rect) {
    if (!item.area.contains(rect))
        return false;
    const auto is_clear_of_corners = [rect](const RoundedRect& shape) {
        return shape.rect.dilate(-to_pixel(std::ceil(shape.radii.max()))).contains(rect);
    };
    if (const auto* quad = std::get_if<QuadItem>(&item.content))
        return quad->fill.is_opaque() && is_clear_of_corners(quad->shape);
    const auto* image = std::get_if<ImageItem>(&item.content);
    return image && image->image->format() == Image::Format::OpaqueColor && alpha_of(image->color) == 255 &&
           is_clear_of_corners(image->shape);
}

}  // namespace

struct Rasterizer::Caches {
    raster::QuadPainter quads;
    raster::GlyphPainter glyphs;
    raster::ShadowPainter shadows;
    raster::PicturePainter pictures;

    void paint(const raster::Canvas& canvas, const DisplayItem& item, const Scene& scene) {
        match(
            item.content, [&](const QuadItem& quad) { quads.paint(canvas, quad); },
            [&](const ShadowItem& shadow) { shadows.paint(canvas, shadow); },
            [&](const PathItem& path) { raster::paint_path(canvas, path, scene.scale_factor()); },
            [&](const ImageItem& image) { pictures.paint(canvas, image); },
            [&](const SvgItem& icon) { pictures.paint(canvas, icon); },
            [&](const WaveItem& wave) { raster::paint_wave(canvas, wave); },
            [&](const GlyphsItem& run) {
                glyphs.paint(canvas, run,
                             std::span(scene.display_list().glyphs).subspan(run.first, run.count));
            });
    }
};

Rasterizer::Rasterizer() : caches_(std::make_unique<Caches>()) {}
Rasterizer::~Rasterizer() = default;

void Rasterizer::paint(const Scene& scene, PixelBuffer target, std::span<const PixelRect> damage,
                       Hsla backdrop) {
    const std::vector<DisplayItem>& items = scene.display_list().items;
    const Pixel backdrop_pixel = to_premultiplied(backdrop);
    for (const PixelRect damaged : damage) {
        const raster::Canvas canvas{target, damaged.intersect({0, 0, target.width, target.height})};
        if (canvas.clip.is_empty())
            continue;
        const auto cover = std::find_if(items.rbegin(), items.rend(),
                                        [&](const DisplayItem& item) { return hides(item, canvas.clip); });
        const bool is_covered = cover != items.rend();
        for (int y = canvas.clip.top; !is_covered && y < canvas.clip.bottom; ++y)
            std::fill_n(canvas.row(y) + canvas.clip.left, canvas.clip.width(), backdrop_pixel);
        for (auto item = is_covered ? std::prev(cover.base()) : items.begin(); item != items.end(); ++item) {
            if (const PixelRect area = item->area.intersect(canvas.clip); !area.is_empty())
                caches_->paint({target, area}, *item, scene);
        }
    }
}

SharedImage Rasterizer::render(const Scene& scene, Hsla backdrop) {
    const PixelRect all = scene.pixel_bounds();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(all.area()) * sizeof(Pixel));
    paint(scene, {bytes.data(), all.width(), all.height(), all.width() * std::ptrdiff_t{sizeof(Pixel)}},
          {&all, 1}, backdrop);
    return std::make_shared<Image>(backdrop.is_opaque() ? Image::Format::OpaqueColor : Image::Format::Color,
                                   all.width(), all.height(), std::move(bytes));
}

void Rasterizer::draw_ahead(const Scene& scene) {
    // Glyphs take only their bitmaps, and a scene of text alone no image to paint them into.
    const DisplayList& list = scene.display_list();
    bool only_glyphs = true;
    for (const DisplayItem& item : list.items) {
        if (const auto* run = std::get_if<GlyphsItem>(&item.content))
            caches_->glyphs.keep(*run, std::span(list.glyphs).subspan(run->first, run->count));
        else
            only_glyphs = false;
    }
    if (!only_glyphs)
        (void)render(scene, colors::transparent);
}

}  // namespace quorbin
