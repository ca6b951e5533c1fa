#include "platform/host/raster/rasterizer.h"

#include "platform/host/raster/glyphs.h"
#include "platform/host/raster/pictures.h"
#include "platform/host/raster/shadows.h"
#include "platform/host/raster/shapes.h"
#include "support/function_ref.h"
#include "support/overloaded.h"

#include <algorithm>
#include <array>

namespace quorbin {

namespace {

/// The part of its area in which `item` paints every pixel opaque, whatever lies under it; empty if none. Of
/// a shape with round corners, the larger of the bands between them across it, from side to side or from top
/// to bottom.
PixelRect solid_part(const DisplayItem& item) {
    const auto clear_of_corners = [&item](const RoundedRect& shape) {
        const int corner = to_pixel(std::ceil(shape.radii.max()));
        const PixelRect& rect = shape.rect;
        const PixelRect across =
            item.area.intersect({rect.left, rect.top + corner, rect.right, rect.bottom - corner});
        const PixelRect down =
            item.area.intersect({rect.left + corner, rect.top, rect.right - corner, rect.bottom});
        return across.area() >= down.area() ? across : down;
    };
    if (const auto* quad = std::get_if<QuadItem>(&item.content); quad && quad->fill.is_opaque())
        return clear_of_corners(quad->shape);
    const auto* image = std::get_if<ImageItem>(&item.content);
    if (image && image->image->format() == Image::Format::OpaqueColor && alpha_of(image->color) == 255)
        return clear_of_corners(image->shape);
    return {};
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
std::vector<Cover> covers_of(std::span<const DisplayItem> items, std::size_t first, PixelRect clip) {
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

/// How many times a rectangle is cut about an item that hides part of it. Each piece walks the items again.
constexpr int most_cuts = 2;
/// A part hidden by an item is painted apart from the rest of its rectangle only from this size on, and
/// from this share of the rectangle: below that, the walk costs more than what it leaves out.
constexpr std::int64_t least_hidden_area = 1024;
constexpr std::int64_t least_hidden_share = 4;

/// The pieces of `rect` outside `hole`, which lies within it.
std::array<PixelRect, 4> around(PixelRect rect, PixelRect hole) {
    return {PixelRect{rect.left, rect.top, rect.right, hole.top},
            PixelRect{rect.left, hole.bottom, rect.right, rect.bottom},
            PixelRect{rect.left, hole.top, hole.left, hole.bottom},
            PixelRect{hole.right, hole.top, rect.right, hole.bottom}};
}

/// Paints `clip` with the items from `lowest` on, over `backdrop` when nothing hides it, cutting it at most
/// `cuts` times about what hides part of it: a popup over text paints the text only around itself.
void paint_from(std::span<const DisplayItem> items, PixelBuffer target, PixelRect clip, std::size_t lowest,
                Pixel backdrop, int cuts,
                FunctionRef<void(const raster::Canvas&, const DisplayItem&)> paint) {
    if (clip.is_empty())
        return;
    // The topmost item that hides all of it, above which alone it is painted; or one above that which hides
    // enough of it to paint that part from there on, and the rest apart.
    std::size_t first = lowest;
    bool is_covered = false;
    for (std::size_t index = items.size(); index-- > lowest;) {
        const PixelRect solid = solid_part(items[index]).intersect(clip);
        if (solid == clip) {
            first = index;
            is_covered = true;
            break;
        }
        if (cuts > 0 && !solid.is_empty() && solid.area() >= least_hidden_area &&
            solid.area() * least_hidden_share >= clip.area()) {
            paint_from(items, target, solid, index, backdrop, cuts - 1, paint);
            for (const PixelRect piece : around(clip, solid))
                paint_from(items, target, piece, lowest, backdrop, cuts - 1, paint);
            return;
        }
    }
    const raster::Canvas canvas{target, clip};
    for (int y = clip.top; !is_covered && y < clip.bottom; ++y)
        std::fill_n(canvas.row(y) + clip.left, clip.width(), backdrop);
    // A frame that paints the whole window, as after a resize, would otherwise fill the window's background,
    // then each panel's over it, and each page's under its picture.
    const std::vector<Cover> covers = covers_of(items, first, clip);
    for (std::size_t index = first; index < items.size(); ++index) {
        const DisplayItem& item = items[index];
        if (const PixelRect area = item.area.intersect(clip);
            !area.is_empty() && !covered_later(covers, index, area))
            paint({target, area}, item);
    }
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
    const Pixel backdrop_pixel = to_premultiplied(backdrop);
    for (const PixelRect damaged : damage)
        paint_from(scene.display_list().items, target, damaged.intersect({0, 0, target.width, target.height}),
                   0, backdrop_pixel, most_cuts, [&](const raster::Canvas& canvas, const DisplayItem& item) {
                       caches_->paint(canvas, item, scene);
                   });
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
