#include "platform/host/raster/rasterizer.h"

#include "platform/host/raster/glyphs.h"
#include "platform/host/raster/pictures.h"
#include "platform/host/raster/shadows.h"
#include "platform/host/raster/shapes.h"
#include "support/overloaded.h"

#include <algorithm>

namespace quorbin {

namespace {

/// The part of its area in which `item` paints every pixel opaque, whatever lies under it; empty if none.
PixelRect solid_part(const DisplayItem& item) {
    const auto clear_of_corners = [&item](const RoundedRect& shape) {
        return shape.rect.dilate(-to_pixel(std::ceil(shape.radii.max()))).intersect(item.area);
    };
    if (const auto* quad = std::get_if<QuadItem>(&item.content); quad && quad->fill.is_opaque())
        return clear_of_corners(quad->shape);
    const auto* image = std::get_if<ImageItem>(&item.content);
    if (image && image->image->format() == Image::Format::OpaqueColor && alpha_of(image->color) == 255)
        return clear_of_corners(image->shape);
    return {};
}

/// Whether nothing painted before `item` can be seen in `rect`.
bool hides(const DisplayItem& item, PixelRect rect) {
    const PixelRect solid = solid_part(item);
    return !solid.is_empty() && solid.contains(rect);
}

/// An item that hides a large part of the area being painted: what lies wholly under it there is not painted.
struct Cover {
    std::size_t index = 0;
    PixelRect solid;
};

/// Fewer pixels than this are not worth the test of every item against them.
constexpr std::int64_t least_cover_area = 64 * 64;
/// Of the covers, the largest this many; a few panels and pages hide the most.
constexpr std::size_t most_covers = 24;

/// The covers among `items` from `first` on, within `clip`, in painting order.
std::vector<Cover> covers_of(const std::vector<DisplayItem>& items, std::size_t first, PixelRect clip) {
    std::vector<Cover> covers;
    for (std::size_t index = first; index < items.size(); ++index) {
        if (const PixelRect solid = solid_part(items[index]).intersect(clip);
            !solid.is_empty() && solid.area() >= least_cover_area)
            covers.push_back({index, solid});
    }
    if (covers.size() > most_covers) {
        std::ranges::nth_element(covers, covers.begin() + most_covers - 1, std::ranges::greater{},
                                 [](const Cover& cover) { return cover.solid.area(); });
        covers.resize(most_covers);
        std::ranges::sort(covers, {}, &Cover::index);
    }
    return covers;
}

/// Whether an item after `index` among `covers` hides all of `area`.
bool covered_later(std::span<const Cover> covers, std::size_t index, PixelRect area) {
    for (auto cover = covers.rbegin(); cover != covers.rend() && cover->index > index; ++cover) {
        if (cover->solid.contains(area))
            return true;
    }
    return false;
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
        const auto first = static_cast<std::size_t>(is_covered ? std::prev(cover.base()) - items.begin() : 0);
        // A frame that paints the whole window, as after a resize, would otherwise fill the window's
        // background, then each panel's over it, and each page's under its picture.
        const std::vector<Cover> covers = covers_of(items, first, canvas.clip);
        for (std::size_t index = first; index < items.size(); ++index) {
            const DisplayItem& item = items[index];
            if (const PixelRect area = item.area.intersect(canvas.clip);
                !area.is_empty() && !covered_later(covers, index, area))
                caches_->paint({target, area}, item, scene);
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
