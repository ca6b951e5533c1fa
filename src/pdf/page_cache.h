#pragma once

#include "pdf/recolour.h"
#include "support/range.h"

#include <cmath>
#include <map>
#include <optional>
#include <utility>

namespace quorbin::pdf {

/// What a page's raster was rendered for.
struct RasterKind {
    float scale = 1;
    Shade shade = Shade::Light;

    /// Whether rasters of `other`'s scale can be stretched to this one for a while, until they are rendered
    /// again, without anybody noticing.
    bool is_near_in_scale(RasterKind other) const { return std::abs(scale - other.scale) <= 0.02f * scale; }
    /// Whether rasters of `other`'s scale are drawn pixel for pixel at this one, but for the rounding of the
    /// factors that make it.
    bool is_same_scale(RasterKind other) const { return std::abs(scale - other.scale) <= 1e-6f * scale; }

    bool operator==(const RasterKind&) const = default;
};

/// Drawable pages of one kind, within a budget that follows the size of those at hand. `Image` is the
/// interface's immutable image, which this layer cannot name.
template <typename Image>
class PageCache {
public:
    using Shared = std::shared_ptr<const Image>;
    using Images = std::vector<std::pair<size_t, Shared>>;

    static constexpr size_t min_bytes = 32 << 20;
    static constexpr size_t max_bytes = 256 << 20;

    explicit PageCache(RasterKind kind = {}) : kind_(kind) {}

    RasterKind kind() const { return kind_; }
    /// Whether its images were recoloured, not rendered, which is inexact and does not spare pictures.
    bool is_stale() const { return stale_; }

    /// Null for a page that is not cached.
    Shared find(size_t page) const {
        const auto found = entries_.find(page);
        return found == entries_.end() ? nullptr : found->second.image;
    }

    /// Stores `images`, then evicts the least recently used pages outside `at_hand` to meet the budget.
    void insert_all(Images images, Range at_hand) {
        for (auto& [page, image] : images)
            entries_[page] = {std::move(image), ++tick_};
        trim(at_hand);
    }

    /// Marks `pages` as just used, and returns those that are not cached.
    std::vector<size_t> touch(Range pages) {
        std::vector<size_t> missing;
        for (size_t page = pages.start; page < pages.end; ++page) {
            if (const auto found = entries_.find(page); found != entries_.end())
                found->second.tick = ++tick_;
            else
                missing.push_back(page);
        }
        return missing;
    }

    void retain_pages(Range pages) {
        std::erase_if(entries_, [&](const auto& entry) { return !pages.contains(entry.first); });
    }

    /// A stale cache of `pages`, converted from the other shade.
    PageCache recoloured(Shade shade, Range pages) const {
        PageCache converted({kind_.scale, shade});
        converted.stale_ = true;
        for (const auto& [page, cached] : entries_) {
            if (!pages.contains(page))
                continue;
            const Image& image = *cached.image;
            std::vector<std::uint8_t> pixels(image.bytes().begin(), image.bytes().end());
            recolour(pixels, shade, ChannelOrder::Bgr, image.width());
            converted.entries_[page] = {std::make_shared<const Image>(image.format(), image.width(),
                                                                      image.height(), std::move(pixels)),
                                        ++converted.tick_};
        }
        return converted;
    }

private:
    struct Cached {
        Shared image;
        std::uint64_t tick = 0;
    };

    void trim(Range at_hand) {
        size_t used = 0;
        size_t wanted = 0;
        std::map<std::uint64_t, size_t> evictable;
        for (const auto& [page, cached] : entries_) {
            used += cached.image->bytes().size();
            if (at_hand.contains(page))
                wanted += cached.image->bytes().size();
            else
                evictable[cached.tick] = page;
        }
        const size_t budget = std::clamp(2 * wanted, min_bytes, max_bytes);
        for (auto oldest = evictable.begin(); oldest != evictable.end() && used > budget; ++oldest)
            used -= entries_.extract(oldest->second).mapped().image->bytes().size();
    }

    std::map<size_t, Cached> entries_;
    std::uint64_t tick_ = 0;
    RasterKind kind_;
    bool stale_ = false;
};

/// The cache that is drawn, and a spare one of the other shade that makes switching back instant and exact.
template <typename Image>
class PageRasters {
public:
    using Cache = PageCache<Image>;

    Cache& cache() { return cache_; }
    const Cache& cache() const { return cache_; }

    /// Whether the pages should be rendered again to be what is `wanted`. Pages of a scale only near it are
    /// shown stretched meanwhile, but stretched for good they would stay blurred: even a few pixels of
    /// resampling take the small text of a coloured box below the contrast that it was rendered with.
    bool is_outdated(RasterKind wanted) const {
        return !wanted.is_same_scale(cache_.kind()) || wanted.shade != cache_.kind().shade ||
               cache_.is_stale();
    }

    /// What a replacement let go of. A page's image can take megabytes, so that the caller may want them
    /// freed away from where it draws.
    struct Replaced {
        Cache cache;
        std::optional<Cache> spare;
    };

    /// Replaces all that is drawn with a fresh render of the pages at hand, and hands back what it replaced.
    Replaced replace(RasterKind kind, Cache::Images images, Range at_hand) {
        Replaced replaced{std::exchange(cache_, Cache(kind)), std::nullopt};
        cache_.insert_all(std::move(images), at_hand);
        if (spare_ && !spare_->kind().is_near_in_scale(kind))
            replaced.spare = std::exchange(spare_, std::nullopt);
        return replaced;
    }

    /// Shows `shade` at once, without rendering.
    void show_colours(Shade shade, Range on_screen) {
        if (cache_.kind().shade == shade)
            return;
        if (!spare_ || spare_->kind().shade != shade || !spare_->kind().is_near_in_scale(cache_.kind()))
            spare_ = cache_.recoloured(shade, on_screen);
        std::swap(cache_, *spare_);
        spare_->retain_pages(on_screen);
    }

private:
    Cache cache_;
    std::optional<Cache> spare_;
};

}  // namespace quorbin::pdf
