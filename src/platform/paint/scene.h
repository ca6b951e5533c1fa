#pragma once

#include "platform/paint/image.h"
#include "platform/paint/pixel_rect.h"
#include "platform/paint/shapes.h"
#include "platform/paint/vector_path.h"
#include "support/range.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace quorbin {

struct DisplayList;
struct ShapedGlyph;

/// What one frame shows, from back to front. Calls take logical pixels in window coordinates; what they paint
/// is cut to the content mask, multiplied by the opacity, and dropped if none of it would be seen.
/// Boxes, images and baselines are snapped to device pixels.
class Scene {
public:
    Scene();
    Scene(Scene&&) noexcept;
    Scene& operator=(Scene&&) noexcept;
    ~Scene();

    /// Starts an empty frame, keeping the memory. The content mask is all of it and the opacity 1.
    void reset(Size viewport, float scale_factor);

    float scale_factor() const { return scale_factor_; }
    /// The whole frame, in device pixels.
    PixelRect pixel_bounds() const { return pixel_bounds_; }

    Bounds content_mask() const { return content_mask_; }
    /// Replaces the mask: to nest one, intersect it with the present one, and put that back afterwards.
    void set_content_mask(Bounds mask);
    float opacity() const { return opacity_; }
    void set_opacity(float opacity) { opacity_ = Hsla::unit(opacity); }

    void paint_quad(const Quad& quad);
    /// An item that shows nothing, where a box at `bounds` would be: for painting that shows a box only at
    /// times, such as a blinking caret, and must paint as many items when it does not.
    void hold_place(Bounds bounds);
    /// The shadows that are not inset, as cast by a box. Paint them before the box; they stay outside it.
    void paint_drop_shadows(Bounds bounds, Corners corner_radii, std::span<const BoxShadow> shadows);
    /// The shadows that are inset. Paint them after the box's background.
    void paint_inset_shadows(Bounds bounds, Corners corner_radii, std::span<const BoxShadow> shadows);
    void paint_path(const VectorPath& path, const Background& background);
    /// Stretches `image` over `bounds`.
    void paint_image(Bounds bounds, SharedImage image, Corners corner_radii = {},
                     Scaling scaling = Scaling::Kept);
    /// Fits the shape of `svg` into `bounds`, all in `color`.
    void paint_svg(Bounds bounds, Svg svg, Hsla color, const Transformation& transformation = {});
    /// `baseline` is where a glyph with an `x` of 0 would stand.
    void paint_glyphs(Point baseline, std::span<const ShapedGlyph> glyphs, float font_size, Hsla color);
    /// A wavy line whose middle runs `width` to the right of `start`.
    void paint_wave(Point start, float width, float thickness, Hsla color);

    /// How many items there are so far. The counts before and after some painting are a range for `replay`.
    std::size_t size() const;
    /// Appends items of another frame at the same scale just as they were there, masks and opacity included.
    void replay(const Scene& source, Range items);
    /// Whether `replay_moved` can move these items of this scene: none is a path, which keeps the place it
    /// was laid out at; with `uncut`, all lie inside it, in device pixels, without touching its edges, so
    /// that it cut none of them.
    bool can_move(Range items, std::optional<PixelRect> uncut = std::nullopt) const;
    /// Appends items of another frame as `replay` does, each `x` and `y` device pixels on, cut to the present
    /// mask: for items that `can_move`. Returns the places in `source`, in order, of those that the mask cut
    /// away whole, which the copy leaves out.
    std::vector<std::size_t> replay_moved(const Scene& source, Range items, int x, int y);

    /// Names the items of this scene as `source` names its own, but for those that touch one of `changed`:
    /// for a scene that has all the items of `source` at the same places.
    void recall(const Scene& source, std::span<const Range> changed);

    /// The scene of the frame before this one, whose painting `repeat` may copy. Until the next `reset`.
    void follow(const Scene* previous) { previous_ = previous; }
    /// Painting that a caller names by a key standing for all that it depends on, but for the scene's mask,
    /// opacity and scale. If the frame before painted the same key in the same state, this appends those
    /// items again, remembers them under the key, and returns true.
    bool repeat(std::uint64_t key);
    /// Names the items from `first` on by `key`. `keep` lasts as long as these items, so that a key made of
    /// its address cannot come to stand for another object.
    void remember(std::uint64_t key, std::size_t first, std::shared_ptr<const void> keep);

    /// The items, for whoever turns them into pixels.
    const DisplayList& display_list() const { return *list_; }

private:
    void add_shadow(Bounds bounds, Corners corner_radii, const BoxShadow& shadow);
    std::uint64_t in_this_state(std::uint64_t key) const;

    /// Items that `repeat` can find.
    struct Painted {
        std::uint64_t key = 0;
        Range items;
        std::shared_ptr<const void> keep;
    };

    std::unique_ptr<DisplayList> list_;
    mutable std::vector<Painted> painted_;
    /// Whether `painted_` is sorted by key, which it is once another frame looks into it.
    mutable bool painted_sorted_ = true;
    const Scene* previous_ = nullptr;
    PixelRect pixel_bounds_;
    PixelRect clip_;
    Bounds content_mask_;
    float scale_factor_ = 1;
    float opacity_ = 1;
};

/// The parts of a frame that must be painted again: a few rectangles that do not overlap.
using Damage = std::vector<PixelRect>;

/// Where `next` may look different from `previous`: nowhere for equal frames, everywhere after a change of
/// scale. After a change of size, what `next` gained besides, for a store that keeps the pixels in place.
Damage damage_between(const Scene& previous, const Scene& next);

}  // namespace quorbin
