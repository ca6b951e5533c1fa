/*
 * Paints drop and inset shadows by blending a colour through a blurred mask. The mask is made no
 * larger than its corners and one middle row and column need, is kept in `masks_`, and is
 * stretched over the shadow's extent as pixels are looked up. Painting then goes row by row
 * through the clip, leaving out the span where no shadow can show.
 */
#include "platform/host/raster/shadows.h"

#include "platform/paint/quick_hash.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace quorbin::raster {

namespace {

// The standard deviation is half the blur radius. Dividing by the total makes the weights add up
// to 1, so areas of even coverage keep their value.
std::vector<float> gaussian_kernel(float blur_radius, int reach) {
    if (reach == 0)
        return {1};
    std::vector<float> kernel;
    for (int offset = -reach; offset <= reach; ++offset) {
        const float deviations = static_cast<float>(offset) / (blur_radius / 2);
        kernel.push_back(std::exp(-deviations * deviations / 2));
    }
    const float total = std::accumulate(kernel.begin(), kernel.end(), 0.0F);
    for (float& weight : kernel)
        weight /= total;
    return kernel;
}

/// Blurs the columns of `values` and turns them into rows, so that doing it twice blurs both ways.
std::vector<float> blur_and_transpose(const std::vector<float>& values, int width, int height,
                                      const std::vector<float>& kernel) {
    const int reach = static_cast<int>(kernel.size()) / 2;
    std::vector<float> result(values.size());
    std::vector<float> sums;
    for (int y = 0; y < height; ++y) {
        sums.assign(width, 0);
        // Rows beyond the edge count as 0: their weights are dropped and the others are not raised
        // to make up for them.
        for (int source = std::max(0, y - reach); source < std::min(height, y + reach + 1); ++source) {
            const float weight = kernel[source - y + reach];
            const float* row = &values[source * width];
            std::transform(sums.begin(), sums.end(), row, sums.begin(),
                           [weight](float sum, float value) { return sum + weight * value; });
        }
        // Column x becomes row x of a result `height` wide: with a height of 5, x = 2 and y = 3
        // land at 13.
        for (int x = 0; x < width; ++x)
            result[x * height + y] = sums[x];
    }
    return result;
}

// The shape is drawn `reach` pixels in from each edge, which leaves the blur room to fade out.
SharedImage blurred_mask(int width, int height, const ShadowItem& shadow) {
    const RoundedRect shape{PixelRect{0, 0, width, height}.dilate(-shadow.reach()), shadow.shape.radii};
    std::vector<float> values;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            values.push_back(static_cast<float>(coverage(shape, x, y)));
    }
    const std::vector<float> kernel = gaussian_kernel(shadow.blur_radius, shadow.reach());
    // The first pass returns the mask on its side, so the second takes width and height swapped
    // and turns it upright again.
    values = blur_and_transpose(blur_and_transpose(values, width, height, kernel), height, width, kernel);
    std::vector<std::uint8_t> bytes(values.size());
    std::ranges::transform(values, bytes.begin(), [](float value) {
        return static_cast<std::uint8_t>(std::min(value + 0.5F, 255.0F));
    });
    return Image::from_alpha(width, height, std::move(bytes));
}

}  // namespace

void ShadowPainter::paint(const Canvas& canvas, const ShadowItem& shadow) {
    // An empty shape must not grow by the reach: its extent stays empty, so a drop shadow paints
    // nothing and an inset one fills its box.
    const PixelRect extent =
        shadow.shape.rect.is_empty() ? PixelRect{} : shadow.shape.rect.dilate(shadow.reach());
    // Each side needs the corner, and the reach both outside and inside the edge; the 1 is the
    // middle that stretches. A radius of 8 and a reach of 12 give 65, so extents of 65 or more
    // both ways share one mask.
    const int longest_side = 2 * (to_pixel(std::ceil(shadow.shape.radii.max())) + 2 * shadow.reach()) + 1;
    const int width = std::min(extent.width(), longest_side);
    const int height = std::min(extent.height(), longest_side);

    const std::uint64_t key = quick_hash(width, height, shadow.shape.radii, shadow.blur_radius);
    const SharedImage* mask = masks_.find(key);
    if (!mask)
        mask = &masks_.insert(key, blurred_mask(width, height, shadow),
                              static_cast<std::size_t>(width) * height + cache_entry_overhead);

    const auto blurred = [&, values = (*mask)->bytes().data()](int x, int y) -> unsigned {
        if (!extent.contains({x, y, x + 1, y + 1}))
            return 0;
        return values[position_in_patch(y - extent.top, extent.height(), height) * width +
                      position_in_patch(x - extent.left, extent.width(), width)];
    };
    // A drop shadow is kept out of the box and an inset one within it, in proportion where the box
    // covers part of a pixel: blurred 100 under coverage 128 gives 100 * 127 / 255 = 49.
    const auto paint_pixels = [&](int y, int left, int right) {
        for (int x = left; x < right; ++x) {
            const unsigned in_box = coverage(shadow.box, x, y);
            const unsigned amount =
                shadow.inset ? (255 - blurred(x, y)) * in_box : blurred(x, y) * (255 - in_box);
            canvas.row(y)[x] = over(scaled(shadow.color, amount / 255), canvas.row(y)[x]);
        }
    };
    // Above and below the box a drop shadow's row is one colour where the mask's middle column stretches: a
    // popup's shadow under its whole width costs a blend a pixel there.
    const Span stretched{extent.left + width / 2, extent.left + width / 2 + extent.width() - width + 1};
    // `left` must not exceed `right`, as `std::clamp` requires. For an extent 400 wide and a mask
    // 65 wide, the stretch is columns 32 to 367 of the extent.
    const auto paint_row = [&](int y, int left, int right) {
        const int middle_left = std::clamp(stretched.left, left, right);
        const int middle_right = std::clamp(stretched.right, middle_left, right);
        if (shadow.inset || (y >= shadow.box.rect.top && y < shadow.box.rect.bottom) ||
            middle_left == middle_right)
            return paint_pixels(y, left, right);
        paint_pixels(y, left, middle_left);
        const Pixel color = scaled(shadow.color, blurred(middle_left, y));
        Pixel* pixels = canvas.row(y);
        for (int x = middle_left; x < middle_right; ++x)
            pixels[x] = over(color, pixels[x]);
        paint_pixels(y, middle_right, right);
    };

    // An inset shadow has faded out half of `longest_side` in from the extent's edges; a drop
    // shadow is hidden wherever the box is solid.
    const RoundedRect unshaded = shadow.inset ? RoundedRect{extent.dilate(-longest_side / 2)} : shadow.box;
    for (int y = canvas.clip.top; y < canvas.clip.bottom; ++y) {
        const Span skipped = solid_span(unshaded, y, canvas.clip);
        paint_row(y, canvas.clip.left, skipped.left);
        paint_row(y, skipped.right, canvas.clip.right);
    }
}

}  // namespace quorbin::raster
