// Items that two frames have in common, in the same order, paint the same pixels. So the frames can differ
// only under the other items, and the longer the common sequence we find, the less there is to paint.

#include "platform/paint/display_list.h"
#include "platform/paint/scene.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace quorbin {

namespace {

using Items = std::span<const DisplayItem>;

/// Each rectangle costs a walk over the display list and a transfer to the screen, which is little beside
/// painting a line of text that has not changed: a letter typed into a search changes the marks of its hits,
/// a word here and there on every line, and fewer rectangles would paint the lines between them too.
constexpr std::size_t most_rectangles = 32;
/// Painting this many pixels for nothing is cheaper than one more rectangle.
constexpr std::int64_t tolerable_waste = 4096;
constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

/// The pixels that the rectangle around both paints beyond them. Two that overlap are no cheaper to merge
/// for it: a popup that a key moves hangs over the line typed into, and the rectangle around the two would
/// paint the whole width of the popup and of the line over both of their heights.
std::int64_t waste(PixelRect one, PixelRect other) {
    return one.united(other).area() - one.area() - other.area() + one.intersect(other).area();
}

/// Of the pairs that `damage` holds, the one whose union wastes the least, and that waste.
std::pair<std::pair<std::size_t, std::size_t>, std::int64_t> cheapest_pair(const Damage& damage) {
    std::pair<std::size_t, std::size_t> pair{none, none};
    std::int64_t least = std::numeric_limits<std::int64_t>::max();
    for (std::size_t one = 0; one < damage.size(); ++one) {
        for (std::size_t other = one + 1; other < damage.size(); ++other) {
            if (const std::int64_t cost = waste(damage[one], damage[other]); cost < least) {
                least = cost;
                pair = {one, other};
            }
        }
    }
    return {pair, least};
}

/// Adds `rect`, merged with those it lies close to or overlaps much of. Once there are `most_rectangles`,
/// another one costs the merge that wastes the least: of `rect` with its nearest, or of two that are there.
/// Rectangles may overlap until `without_overlaps`.
void add_rect(Damage& damage, PixelRect rect) {
    if (rect.is_empty())
        return;
    while (!damage.empty()) {
        if (std::ranges::any_of(damage, [&rect](PixelRect kept) { return kept.contains(rect); }))
            return;
        const auto nearest =
            std::ranges::min_element(damage, {}, [&rect](PixelRect other) { return waste(rect, other); });
        const std::int64_t cost = waste(rect, *nearest);
        if (cost > tolerable_waste) {
            if (damage.size() < most_rectangles)
                break;
            if (const auto [pair, least] = cheapest_pair(damage); least < cost) {
                damage[pair.first] = damage[pair.first].united(damage[pair.second]);
                damage.erase(damage.begin() + static_cast<std::ptrdiff_t>(pair.second));
                continue;
            }
        }
        rect = rect.united(*nearest);
        damage.erase(nearest);
    }
    damage.push_back(rect);
}

/// The parts of `rect` outside `hole`, which lies within it: the rows above and below it, and the two sides.
std::array<PixelRect, 4> around(PixelRect rect, PixelRect hole) {
    return {PixelRect{rect.left, rect.top, rect.right, hole.top},
            PixelRect{rect.left, hole.bottom, rect.right, rect.bottom},
            PixelRect{rect.left, hole.top, hole.left, hole.bottom},
            PixelRect{hole.right, hole.top, rect.right, hole.bottom}};
}

/// The same pixels, in rectangles that do not overlap: each keeps what those before it do not hold, so no
/// pixel is painted twice.
Damage without_overlaps(const Damage& damage) {
    Damage apart;
    std::vector<PixelRect> pieces;
    std::vector<PixelRect> outside;
    for (const PixelRect rect : damage) {
        pieces.assign(1, rect);
        for (const PixelRect kept : apart) {
            outside.clear();
            for (const PixelRect piece : pieces) {
                if (!piece.intersects(kept)) {
                    outside.push_back(piece);
                    continue;
                }
                for (const PixelRect part : around(piece, piece.intersect(kept))) {
                    if (!part.is_empty())
                        outside.push_back(part);
                }
            }
            std::swap(pieces, outside);
        }
        apart.insert(apart.end(), pieces.begin(), pieces.end());
    }
    return apart;
}

/// Of the pixels that a rectangle paints, the least share that changed, in quarters, for two to be painted as
/// the one around them: each rectangle walks the display list and sets up every item that meets it, and is
/// sent to the screen apart, while the pixels painted in vain are few. A resized window changes most of
/// itself in dozens of pieces around what stood still, which one rectangle paints in much less time.
constexpr std::int64_t least_changed_quarters = 3;

/// `apart`, which do not overlap, with those that lie close together painted as one: pairs are merged while
/// the rectangle around two holds few pixels that neither of them changes.
Damage gathered(Damage apart) {
    if (apart.size() < 2)
        return apart;
    // The pixels that changed within each rectangle: its own area until it holds several.
    std::vector<std::int64_t> changed;
    changed.reserve(apart.size());
    PixelRect around_all = apart.front();
    for (const PixelRect rect : apart) {
        changed.push_back(rect.area());
        around_all = around_all.united(rect);
    }
    // As after a resize, most often: all in one.
    if (std::reduce(changed.begin(), changed.end(), std::int64_t{0}) * 4 >=
        around_all.area() * least_changed_quarters)
        return {around_all};
    while (apart.size() > 1) {
        std::pair<std::size_t, std::size_t> pair{none, none};
        std::int64_t least = std::numeric_limits<std::int64_t>::max();
        for (std::size_t one = 0; one < apart.size(); ++one) {
            for (std::size_t other = one + 1; other < apart.size(); ++other) {
                const std::int64_t area = apart[one].united(apart[other]).area();
                const std::int64_t both = changed[one] + changed[other];
                if (both * 4 >= area * least_changed_quarters && area - both < least) {
                    least = area - both;
                    pair = {one, other};
                }
            }
        }
        if (pair.first == none)
            break;
        apart[pair.first] = apart[pair.first].united(apart[pair.second]);
        changed[pair.first] += changed[pair.second];
        apart.erase(apart.begin() + static_cast<std::ptrdiff_t>(pair.second));
        changed.erase(changed.begin() + static_cast<std::ptrdiff_t>(pair.second));
    }
    // The largest kept whole, and what the others add to them cut around them.
    std::ranges::sort(apart, std::ranges::greater{}, &PixelRect::area);
    return without_overlaps(apart);
}

/// The colour of a quad that fills its whole area with it, which it paints the same however large it is: the
/// backgrounds of the window and of its panes, which a resize stretches.
std::optional<Pixel> plain_fill(const DisplayItem& item) {
    const auto* quad = std::get_if<QuadItem>(&item.content);
    if (!quad || quad->fill.is_gradient() || !quad->shape.radii.is_zero() ||
        (quad->border_color != 0 && quad->inside_border != quad->shape.rect))
        return std::nullopt;
    return quad->fill.from;
}

/// For each item of `next`, the index of an equal one in `previous`, or `none`. Repeats pair up in order.
/// Of the rest, a plain quad pairs with one of the same colour that it overlaps: where both lie they paint
/// the same pixels, and only where one lies alone do the frames differ.
std::vector<std::size_t> pair_equal_items(Items previous, Items next) {
    const auto sorted_by_hash = [](Items items) {
        std::vector<std::pair<std::uint64_t, std::size_t>> keyed;
        keyed.reserve(items.size());
        for (const DisplayItem& item : items)
            keyed.emplace_back(item.hash, keyed.size());
        std::ranges::sort(keyed);
        return keyed;
    };
    const auto candidates = sorted_by_hash(previous);
    auto candidate = candidates.begin();
    std::vector<std::size_t> partners(next.size(), none);
    for (const auto& [hash, index] : sorted_by_hash(next)) {
        while (candidate != candidates.end() && candidate->first < hash)
            ++candidate;
        if (candidate != candidates.end() && candidate->first == hash)
            partners[index] = candidate++->second;
    }

    std::vector<bool> taken(previous.size(), false);
    for (const std::size_t partner : partners) {
        if (partner != none)
            taken[partner] = true;
    }
    std::vector<std::pair<Pixel, std::size_t>> plain;
    for (std::size_t index = 0; index < previous.size(); ++index) {
        if (const auto fill = taken[index] ? std::nullopt : plain_fill(previous[index]))
            plain.emplace_back(*fill, index);
    }
    if (plain.empty())
        return partners;
    std::ranges::sort(plain);
    for (std::size_t index = 0; index < next.size(); ++index) {
        const auto fill = partners[index] == none ? plain_fill(next[index]) : std::nullopt;
        if (!fill)
            continue;
        const auto [first, last] =
            std::ranges::equal_range(plain, *fill, {}, &std::pair<Pixel, std::size_t>::first);
        for (auto& [_, old] : std::ranges::subrange(first, last)) {
            if (old != none && previous[old].area.intersects(next[index].area)) {
                partners[index] = std::exchange(old, none);
                break;
            }
        }
    }
    return partners;
}

/// The positions of a longest increasing subsequence of `partners`, last first.
std::vector<std::size_t> longest_in_order(const std::vector<std::size_t>& partners) {
    std::vector<std::size_t> tails;
    std::vector<std::size_t> predecessors(partners.size(), none);
    for (std::size_t index = 0; index < partners.size(); ++index) {
        if (partners[index] == none)
            continue;
        const auto tail = std::ranges::lower_bound(tails, partners[index], {},
                                                   [&](std::size_t at) { return partners[at]; });
        if (tail != tails.begin())
            predecessors[index] = *std::prev(tail);
        if (tail == tails.end())
            tails.push_back(index);
        else
            *tail = index;
    }
    std::vector<std::size_t> chain;
    for (std::size_t index = tails.empty() ? none : tails.back(); index != none; index = predecessors[index])
        chain.push_back(index);
    return chain;
}

void drop_common_ends(Items& previous, Items& next) {
    while (!previous.empty() && !next.empty() && previous.front().hash == next.front().hash) {
        previous = previous.subspan(1);
        next = next.subspan(1);
    }
    while (!previous.empty() && !next.empty() && previous.back().hash == next.back().hash) {
        previous = previous.first(previous.size() - 1);
        next = next.first(next.size() - 1);
    }
}

}  // namespace

Damage damage_between(const Scene& previous, const Scene& next) {
    if (next.pixel_bounds().is_empty())
        return {};
    const PixelRect kept = next.pixel_bounds().intersect(previous.pixel_bounds());
    if (kept.is_empty() || previous.scale_factor() != next.scale_factor())
        return {next.pixel_bounds()};

    Damage damage;
    // A window resized keeps the last frame's pixels where both frames lie: what it gained is new, and the
    // rest differs only where the items do, as those that reach the edge it moved, cut to it, differ.
    if (kept != next.pixel_bounds()) {
        for (const PixelRect gained : around(next.pixel_bounds(), kept))
            add_rect(damage, gained);
    }

    Items old_items = previous.display_list().items;
    Items new_items = next.display_list().items;
    drop_common_ends(old_items, new_items);

    const PixelRect bounds = next.pixel_bounds();
    const auto add_areas = [&damage, bounds](Items items) {
        for (const DisplayItem& item : items)
            add_rect(damage, item.area.intersect(bounds));
    };
    const std::vector<std::size_t> partners = pair_equal_items(old_items, new_items);
    for (const std::size_t common : longest_in_order(partners)) {
        if (const PixelRect was = old_items[partners[common]].area, is = new_items[common].area; was != is) {
            const PixelRect both = was.intersect(is);
            for (const auto& alone : {around(was, both), around(is, both)}) {
                for (const PixelRect piece : alone)
                    add_rect(damage, piece.intersect(bounds));
            }
        }
        add_areas(old_items.subspan(partners[common] + 1));
        add_areas(new_items.subspan(common + 1));
        old_items = old_items.first(partners[common]);
        new_items = new_items.first(common);
    }
    add_areas(old_items);
    add_areas(new_items);
    return gathered(without_overlaps(damage));
}

}  // namespace quorbin
