/*
 * Records paint calls as display items in device pixels, each with the area it is cut to and a
 * hash of what it shows. `reset` starts a frame and must come first, as it sets the scale factor,
 * opacity and clip that the paint calls read. A range of items noted with `remember` can be copied
 * into a later scene by `repeat`, which looks it up in `previous_` under a key that includes the
 * painting state. `replay` copies items as they are, and `replay_moved` shifts them by whole
 * pixels.
 */
#include "platform/paint/scene.h"

#include "platform/paint/display_list.h"
#include "platform/paint/quick_hash.h"
#include "platform/text/font_face.h"
#include "platform/text/glyph_layout.h"
#include "support/verify.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

namespace quorbin {

namespace {

/// Up to this many device pixels, a box is a line: it keeps one thickness wherever it lies.
constexpr float hairline_limit = 3;
/// Hinting, emboldening and smoothing put ink this far outside a glyph's outline.
constexpr int glyph_ink_margin = 2;
// Also limits how far a shadow's area spreads: `reach()` is at most 384 pixels.
constexpr float largest_blur_radius = 256;

/// A thickness in whole device pixels that does not vanish.
int thickness_of(float pixels) {
    // 0.3 gives 1 and 2.5 gives 3. Zero, a negative number and not a number give 0.
    return pixels > 0 ? std::max(1, to_pixel(pixels)) : 0;
}

// Each edge of a larger box is rounded by itself, so boxes that share an edge still meet. For a
// thin one that would change the thickness with the position: a width of 1.4 would cover one pixel
// from 10.0 but two from 10.4. Here it is one in both places.
PixelRect snap_box(Bounds bounds) {
    PixelRect rect = PixelRect::nearest(bounds);
    if (bounds.width() < hairline_limit)
        rect.right = rect.left + thickness_of(bounds.width());
    if (bounds.height() < hairline_limit)
        rect.bottom = rect.top + thickness_of(bounds.height());
    return rect;
}

/// `radii` grown by `growth`, as the corners of a shadow are: square ones stay square.
RoundedRect rounded(PixelRect rect, Corners radii, float growth = 0) {
    // A negative growth shrinks the corner, down to square: a radius of 6 grown by -8 gives 0.
    const auto grow = [growth](float radius) { return radius > 0 ? std::max(0.0F, radius + growth) : 0; };
    const Corners grown{grow(radii.top_left), grow(radii.top_right), grow(radii.bottom_right),
                        grow(radii.bottom_left)};
    // Clamped after the growing, to the size of `rect`, since `RoundedRect` limits its radii by
    // its own sides.
    return {rect, grown.clamped_to(rect.to_bounds().size)};
}

// Wide borders can cross: a rectangle from 0 to 4 with borders of 3 gives left 3 and right 1,
// which `is_empty` reports as empty.
PixelRect inside_border(PixelRect rect, Edges widths) {
    return {rect.left + thickness_of(widths.left), rect.top + thickness_of(widths.top),
            rect.right - thickness_of(widths.right), rect.bottom - thickness_of(widths.bottom)};
}

// A plain colour fills both ends, which is how `Fill` tells it from a gradient. A gradient whose
// ends premultiply to the same pixel counts as plain too.
Fill to_fill(const Background& background) {
    const Pixel from = to_premultiplied(background.color());
    if (!background.is_gradient())
        return {from, from};
    return {from, to_premultiplied(background.to().color), background.from().position,
            background.to().position, background.angle()};
}

// Positions and angle do not show in a plain fill, so they must not make two equal ones differ.
std::uint64_t fill_hash(const Fill& fill) {
    return fill.is_gradient()
               ? quick_hash(fill.from, fill.to, fill.from_position, fill.to_position, fill.angle)
               : fill.from;
}

/// Whether `rect` has the size of `image` but for rounding, in which case resampling would only blur it.
bool is_nearly_actual_size(PixelRect rect, const Image& image) {
    // On a shorter side one pixel is more than an eighth of the picture, so it is scaled to its
    // box after all.
    constexpr int smallest_side = 8;
    return std::min(image.width(), image.height()) >= smallest_side &&
           std::abs(rect.width() - image.width()) <= 1 && std::abs(rect.height() - image.height()) <= 1;
}

// Drops what the clip leaves nothing of, which keeps areas from being empty. The hash takes in the
// area, as the same content cut differently paints other pixels, and the kind of content, as two
// kinds may hash the same numbers.
void append(DisplayList& list, PixelRect area, std::uint64_t content_hash, DisplayItem::Content content) {
    if (!area.is_empty())
        list.items.push_back({area, quick_hash(content_hash, area, content.index()), std::move(content)});
}

}  // namespace

// These are defined here because the `unique_ptr` needs the complete `DisplayList` to delete it.
Scene::Scene() : list_(std::make_unique<DisplayList>()) {}
Scene::Scene(Scene&&) noexcept = default;
Scene& Scene::operator=(Scene&&) noexcept = default;
Scene::~Scene() = default;

void Scene::reset(Size viewport, float scale_factor) {
    // A scene that was moved from has no list and gets a new one here. Otherwise the old one is
    // cleared and its memory used again.
    if (!list_)
        list_ = std::make_unique<DisplayList>();
    list_->items.clear();
    list_->glyphs.clear();
    painted_.clear();
    painted_sorted_ = true;
    previous_ = nullptr;
    scale_factor_ = scale_factor;
    opacity_ = 1;
    pixel_bounds_ = PixelRect::nearest({{}, viewport * scale_factor});
    // Must come after the scale factor and `pixel_bounds_` are set, since the clip is worked out
    // from both.
    set_content_mask({{}, viewport});
}

// The mask is in logical pixels and replaces the last one, rather than being cut by it. It is kept
// beside the clip because `in_this_state` hashes it.
void Scene::set_content_mask(Bounds mask) {
    content_mask_ = mask;
    clip_ = PixelRect::nearest(mask * scale_factor_).intersect(pixel_bounds_);
}

void Scene::paint_quad(const Quad& quad) {
    const PixelRect rect = snap_box(quad.bounds * scale_factor_);
    if (!rect.intersects(clip_))
        return;
    QuadItem item{rounded(rect, quad.corner_radii * scale_factor_), rect,
                  to_fill(quad.background.opacity(opacity_))};
    // A border that would not show leaves the defaults in place, so the quad hashes like one
    // without a border.
    if (!quad.border_widths.is_zero() && !quad.border_color.is_transparent()) {
        item.inside_border = inside_border(rect, quad.border_widths * scale_factor_);
        item.border_color = to_premultiplied(quad.border_color.opacity(opacity_));
        item.border_style = quad.border_style;
    }
    // Premultiplied colours are 0 when fully transparent, so this is 0 only if neither fill nor
    // border shows.
    if ((item.fill.from | item.fill.to | item.border_color) == 0)
        return;
    append(*list_, rect.intersect(clip_),
           quick_hash(rect, item.shape.radii, item.inside_border, fill_hash(item.fill), item.border_color,
                      item.border_style),
           item);
}

// Records a quad with a transparent fill, which `paint_quad` would drop, so that the area has an
// item in the list.
void Scene::hold_place(Bounds bounds) {
    const PixelRect rect = snap_box(bounds * scale_factor_);
    if (rect.intersects(clip_))
        append(*list_, rect.intersect(clip_), quick_hash(rect), QuadItem{rounded(rect, {}), rect, {}});
}

// Skips the inset shadows, which `paint_inset_shadows` takes, so both can be given the same list.
void Scene::paint_drop_shadows(Bounds bounds, Corners corner_radii, std::span<const BoxShadow> shadows) {
    for (const BoxShadow& shadow : shadows) {
        if (!shadow.inset)
            add_shadow(bounds, corner_radii, shadow);
    }
}

void Scene::paint_inset_shadows(Bounds bounds, Corners corner_radii, std::span<const BoxShadow> shadows) {
    for (const BoxShadow& shadow : shadows) {
        if (shadow.inset)
            add_shadow(bounds, corner_radii, shadow);
    }
}

void Scene::add_shadow(Bounds bounds, Corners corner_radii, const BoxShadow& shadow) {
    const RoundedRect box = rounded(snap_box(bounds * scale_factor_), corner_radii * scale_factor_);
    // For an inset shadow the shape is the hole, so spreading the shadow shrinks it: with a spread
    // of 10, a box from 0 to 100 has a hole from 10 to 90, while a drop shadow goes from -10 to
    // 110.
    const int spread = to_pixel(shadow.spread_radius * scale_factor_) * (shadow.inset ? -1 : 1);
    const Point offset = shadow.offset * scale_factor_;
    const PixelRect rect = box.rect.dilate(spread).moved(to_pixel(offset.x), to_pixel(offset.y));
    const ShadowItem item{box, rounded(rect, box.radii, static_cast<float>(spread)),
                          std::min(std::max(0.0F, shadow.blur_radius * scale_factor_), largest_blur_radius),
                          to_premultiplied(shadow.color.opacity(opacity_)), shadow.inset};
    // An empty shape means no drop shadow, but for an inset one it means that the hole has closed
    // and the shadow fills the box.
    if (item.color == 0 || (rect.is_empty() && !shadow.inset))
        return;
    // The radii of the shape are left out of the hash, since they follow from the box, its radii
    // and `rect`.
    append(*list_, (shadow.inset ? box.rect : rect.dilate(item.reach())).intersect(clip_),
           quick_hash(box.rect, box.radii, rect, item.blur_radius, item.color, item.inset), item);
}

// The path is not snapped, so its area takes in every pixel it touches, even in part. Rounding to
// the nearest would cut off soft edges.
void Scene::paint_path(const VectorPath& path, const Background& background) {
    const Fill fill = to_fill(background.opacity(opacity_));
    if ((fill.from | fill.to) != 0)
        append(*list_, PixelRect::around(path.bounds() * scale_factor_).intersect(clip_),
               quick_hash(path.hash(), fill_hash(fill)), PathItem{path, fill});
}

void Scene::paint_image(Bounds bounds, SharedImage image, Corners corner_radii, Scaling scaling) {
    // An image is drawn as it is but for the opacity, which the colour carries.
    const Pixel pixel = to_premultiplied(colors::black.opacity(opacity_));
    // Comes before the image is first read, as the pointer may be null.
    if (!image || image->bytes().empty() || pixel == 0)
        return;
    const PixelRect box = snap_box(bounds * scale_factor_);
    // A picture 100 wide in a box of 101 is drawn 100 wide from the box's top left corner. One of
    // 102 is cut to the box by the area below.
    const PixelRect rect = is_nearly_actual_size(box, *image)
                               ? PixelRect{0, 0, image->width(), image->height()}.moved(box.left, box.top)
                               : box;
    const RoundedRect shape = rounded(rect, corner_radii * scale_factor_);
    // Worked out before the call, whose arguments may be evaluated in any order, because one of
    // them moves `image` away.
    const std::uint64_t hash = quick_hash(image->id(), rect, shape.radii, pixel, scaling);
    append(*list_, rect.intersect(box).intersect(clip_), hash,
           ImageItem{std::move(image), shape, pixel, scaling});
}

void Scene::paint_svg(Bounds bounds, Svg svg, Hsla color, const Transformation& transformation) {
    const Pixel pixel = to_premultiplied(color.opacity(opacity_));
    if (svg == Svg() || pixel == 0)
        return;
    // The size is snapped apart from the position, so that an icon looks the same wherever it is.
    const Bounds device = (bounds + transformation.translation) * scale_factor_;
    // Rounding the size from zero gives the same size at every position. Rounding the edges could
    // make it differ by a pixel.
    const PixelRect box =
        PixelRect::nearest({{}, device.size}).moved(to_pixel(device.left()), to_pixel(device.top()));
    if (box.is_empty())
        return;
    const Size upright = box.to_bounds().size;
    const Size size{upright.width * transformation.scale.width, upright.height * transformation.scale.height};
    // Turned about its centre, the icon stays within a circle as wide as its diagonal. At 16 by 16
    // that is 22.6, so it overhangs by 3.3 and the box grows by 4 on each side, whatever the
    // angle.
    const float overhang =
        (std::hypot(size.width, size.height) - std::min(upright.width, upright.height)) / 2;
    const bool stays_inside = transformation.rotation == 0 && size == upright;
    // An icon scaled down far enough has a negative overhang, which must not shrink the box.
    const PixelRect rect = stays_inside ? box : box.dilate(std::max(0, to_pixel(std::ceil(overhang))));
    append(*list_, rect.intersect(clip_), quick_hash(svg.id(), size, transformation.rotation, rect, pixel),
           SvgItem{svg, size, transformation.rotation, rect, pixel});
}

void Scene::paint_glyphs(Point baseline, std::span<const ShapedGlyph> glyphs, float font_size, Hsla color) {
    const Pixel pixel = to_premultiplied(color.opacity(opacity_));
    const float size = font_size * scale_factor_;
    // Written so that a size that is not a number is turned away as well.
    if (pixel == 0 || !(size > 0))
        return;
    // Only the row is rounded here. Across, the fraction is kept and rounded glyph by glyph, so
    // that the errors do not add up along the line.
    const Point origin{baseline.x * scale_factor_, static_cast<float>(to_pixel(baseline.y * scale_factor_))};
    // Widened by the margin, as a glyph whose outline lies just outside the clip may still put ink
    // inside it.
    const Bounds visible = clip_.dilate(glyph_ink_margin).to_bounds();

    // Each turn takes one run of glyphs with the same face and makes at most one item of it, since
    // an item holds a single face.
    for (auto glyph = glyphs.begin(); glyph != glyphs.end();) {
        GlyphsItem item{glyph->face, size, pixel, static_cast<std::uint32_t>(list_->glyphs.size())};
        QuickHasher hasher;
        Bounds ink;
        for (; glyph != glyphs.end() && glyph->face == item.face; ++glyph) {
            const Point pen = origin + Point{glyph->x + glyph->offset.x, glyph->offset.y} * scale_factor_;
            const Bounds glyph_ink = item.face->ink_bounds(glyph->id) * size + pen;
            // Glyphs without ink, such as spaces, are left out, and so are those out of sight.
            if (glyph_ink.is_empty() || !glyph_ink.intersects(visible))
                continue;
            // A pen at 10.3 gives 41.2, rounded to step 41, which is 10.25 pixels.
            const PlacedGlyph placed{glyph->id, to_pixel(pen.x * glyph_subpixel_steps), to_pixel(pen.y)};
            list_->glyphs.push_back(placed);
            hasher.add(placed.id, placed.subpixel_x, placed.y);
            // The first glyph replaces the default bounds, because uniting with them could stretch
            // the ink to the origin.
            ink = item.count++ == 0 ? glyph_ink : ink.united(glyph_ink);
        }
        if (item.count > 0)
            append(*list_, PixelRect::around(ink).dilate(glyph_ink_margin).intersect(clip_),
                   hasher.add(item.face, size, pixel).value(), item);
    }
}

void Scene::paint_wave(Point start, float width, float thickness, Hsla color) {
    const float line = thickness * scale_factor_;
    const WaveItem item{snap_to_device(start * scale_factor_, 1), line, line * 1.25F, line * 6,
                        to_premultiplied(color.opacity(opacity_))};
    if (item.color == 0 || !(line > 0))
        return;
    // With a line of 2 the amplitude is 2.5, so the wave is given 4.5 above and below its start.
    const float reach = item.amplitude + line;
    const Bounds extent{item.start - Point{0, reach}, {std::round(width * scale_factor_), 2 * reach}};
    // Amplitude and wavelength follow from the line, and the width counts through the area, so
    // none of them is hashed here.
    append(*list_, PixelRect::around(extent).intersect(clip_), quick_hash(item.start, line, item.color),
           item);
}

// Read before painting, this is the `first` that `remember` takes.
std::size_t Scene::size() const {
    return list_->items.size();
}

void Scene::replay(const Scene& source, Range items) {
    // Copying a scene into itself would read from vectors that are growing.
    VERIFY(&source != this && items.end <= source.size());
    for (std::size_t index = items.start; index < items.end; ++index) {
        DisplayItem& item = list_->items.emplace_back(source.list_->items[index]);
        if (auto* run = std::get_if<GlyphsItem>(&item.content)) {
            const auto first = source.list_->glyphs.begin() + run->first;
            // `first` counts within the source's glyphs and has to be set anew: a run at 40 copied
            // into a list of 12 glyphs now starts at 12. The hash does not depend on it and stays
            // valid.
            run->first = static_cast<std::uint32_t>(list_->glyphs.size());
            list_->glyphs.insert(list_->glyphs.end(), first, first + run->count);
        }
    }
}

bool Scene::can_move(Range items, std::optional<PixelRect> uncut) const {
    // An item that reaches the edge of `uncut` may have been cut there, and moving it would show
    // the missing part. So with `uncut` from 0 to 100, an area has to lie within 1 to 99.
    const std::optional<PixelRect> inside = uncut ? std::optional(uncut->dilate(-1)) : std::nullopt;
    for (std::size_t index = items.start; index < items.end; ++index) {
        const DisplayItem& item = list_->items[index];
        if ((inside && !inside->contains(item.area)) || std::holds_alternative<PathItem>(item.content))
            return false;
    }
    return true;
}

// Copies the items shifted and cut to the current clip, and returns the source indices of those
// that fall wholly outside it. The range must hold no paths, which `can_move` checks.
std::vector<std::size_t> Scene::replay_moved(const Scene& source, Range items, int x, int y) {
    VERIFY(&source != this && items.end <= source.size());
    std::vector<std::size_t> cut;
    const auto move = [&](RoundedRect& shape) { shape.rect = shape.rect.moved(x, y); };
    for (std::size_t index = items.start; index < items.end; ++index) {
        const DisplayItem& from = source.list_->items[index];
        // The area was already cut in the source, so this can only cut it further and brings
        // nothing back.
        const PixelRect area = from.area.moved(x, y).intersect(clip_);
        if (area.is_empty()) {
            cut.push_back(index);
            continue;
        }
        DisplayItem& item = list_->items.emplace_back(from);
        item.area = area;
        // Derived from the old hash, so it differs from what painting the same thing directly at
        // the new place would give.
        item.hash = quick_hash(from.hash, x, y, area);
        std::visit(
            [&](auto& content) {
                using Content = std::decay_t<decltype(content)>;
                if constexpr (std::same_as<Content, QuadItem>) {
                    move(content.shape);
                    content.inside_border = content.inside_border.moved(x, y);
                } else if constexpr (std::same_as<Content, ShadowItem>) {
                    move(content.box);
                    move(content.shape);
                } else if constexpr (std::same_as<Content, ImageItem>) {
                    move(content.shape);
                } else if constexpr (std::same_as<Content, SvgItem>) {
                    content.rect = content.rect.moved(x, y);
                } else if constexpr (std::same_as<Content, WaveItem>) {
                    content.start = content.start + Point{static_cast<float>(x), static_cast<float>(y)};
                } else if constexpr (std::same_as<Content, GlyphsItem>) {
                    // The whole run is copied, even glyphs that are now outside the clip. A move
                    // by 3 pixels adds 12 steps across.
                    const auto first = source.list_->glyphs.begin() + content.first;
                    content.first = static_cast<std::uint32_t>(list_->glyphs.size());
                    for (auto glyph = first; glyph != first + content.count; ++glyph)
                        list_->glyphs.push_back(
                            {glyph->id, glyph->subpixel_x + x * glyph_subpixel_steps, glyph->y + y});
                } else {
                    // Makes a new kind of content fail to compile until it is handled here. Paths
                    // are in logical pixels, so an offset in device pixels does not fit them.
                    static_assert(std::same_as<Content, PathItem>);
                    VERIFY(false);
                }
            },
            item.content);
    }
    return cut;
}

// Takes over what `source` remembers, except for ranges that touch a changed one. The ranges are
// kept as they are, so both scenes must hold matching items at the same indices. Only the number
// of items is checked.
void Scene::recall(const Scene& source, std::span<const Range> changed) {
    VERIFY(&source != this && source.size() == size());
    for (const Painted& painted : source.painted_) {
        if (std::ranges::none_of(changed, [&](Range range) { return range.touches(painted.items); }))
            painted_.push_back(painted);
    }
    painted_sorted_ = false;
}

// Without this, content remembered under another mask or opacity would be found and copied with
// the wrong cut or colour.
std::uint64_t Scene::in_this_state(std::uint64_t key) const {
    return quick_hash(key, content_mask_.origin, content_mask_.size, opacity_, scale_factor_, pixel_bounds_);
}

bool Scene::repeat(std::uint64_t key) {
    if (!previous_ || previous_->scale_factor_ != scale_factor_)
        return false;
    key = in_this_state(key);
    std::vector<Painted>& earlier = previous_->painted_;
    // Sorts on the first lookup and then not again until an entry is added, so whatever adds to
    // `painted_` has to clear the flag.
    if (!std::exchange(previous_->painted_sorted_, true))
        std::ranges::sort(earlier, {}, &Painted::key);
    const auto found = std::ranges::lower_bound(earlier, key, {}, &Painted::key);
    if (found == earlier.end() || found->key != key)
        return false;
    // Read before the copying, so that the new range covers exactly the copied items.
    const std::size_t first = size();
    replay(*previous_, found->items);
    // Noted again, so that the next frame can repeat it from this scene. Entries remembered for
    // parts of the range are not carried over.
    painted_.push_back({key, {first, size()}, found->keep});
    painted_sorted_ = false;
    return true;
}

// Call this after painting, with the mask and opacity that `repeat` will be called under, since
// both are hashed into the key. `keep` is held as long as the entry is, and `repeat` passes it on.
void Scene::remember(std::uint64_t key, std::size_t first, std::shared_ptr<const void> keep) {
    VERIFY(first <= size());
    painted_.push_back({in_this_state(key), {first, size()}, std::move(keep)});
    painted_sorted_ = false;
}

}  // namespace quorbin
