#pragma once

#include "platform/layout/geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace quorbin {

struct LayoutStyle;

/// A node of a `LayoutTree`, valid until the tree is cleared.
enum class LayoutId : std::uint32_t {};

/// The room on one axis that something is laid out in.
class AvailableSpace {
public:
    enum class Kind : std::uint8_t { Definite, Exactly, MinContent, MaxContent };

    /// Room of so many pixels. A block root fills such a width; any other root takes what its content needs.
    constexpr AvailableSpace(float pixels) : kind_(Kind::Definite), pixels_(pixels) {}
    /// Room that any root of auto size fills, such as a window or the row of a list.
    static constexpr AvailableSpace exactly(float pixels) { return {Kind::Exactly, pixels}; }
    /// As little as the content can do with.
    static constexpr AvailableSpace min_content() { return {Kind::MinContent, 0}; }
    /// As much as the content would like.
    static constexpr AvailableSpace max_content() { return {Kind::MaxContent, 0}; }

    constexpr Kind kind() const { return kind_; }
    /// The pixels, if there is a number.
    constexpr std::optional<float> definite() const {
        return kind_ == Kind::Definite || kind_ == Kind::Exactly ? std::optional(pixels_) : std::nullopt;
    }

    constexpr bool operator==(const AvailableSpace&) const = default;

private:
    constexpr AvailableSpace(Kind kind, float pixels) : kind_(kind), pixels_(pixels) {}

    Kind kind_;
    float pixels_;
};

struct AvailableSize {
    AvailableSpace width = AvailableSpace::max_content();
    AvailableSpace height = AvailableSpace::max_content();

    static constexpr AvailableSize definite(Size size) { return {size.width, size.height}; }
    static constexpr AvailableSize exactly(Size size) {
        return {AvailableSpace::exactly(size.width), AvailableSpace::exactly(size.height)};
    }
    static constexpr AvailableSize min_content() {
        return {AvailableSpace::min_content(), AvailableSpace::min_content()};
    }
    static constexpr AvailableSize max_content() { return {}; }

    constexpr bool operator==(const AvailableSize&) const = default;
};

/// What layout asks a measured leaf. The sizes are those inside its padding and border. A height that layout
/// has decided is the definite height in `available`.
struct MeasureRequest {
    /// Set once layout has decided it; `available` then holds the same number.
    std::optional<float> known_width;
    AvailableSize available;
};

struct Measurement {
    Size size;
    /// From the top to the first line's baseline. Without one, the bottom edge serves.
    std::optional<float> baseline;

    constexpr Measurement() = default;
    constexpr Measurement(Size content, std::optional<float> first_baseline = {})
        : size(content), baseline(first_baseline) {}
    constexpr Measurement(float width, float height) : size{width, height} {}
};

/// Sizes a leaf's content. It may be called several times, the last of them with the final width and height
/// known. It may add nodes to the tree and compute other roots.
using MeasureFunction = std::move_only_function<Measurement(const MeasureRequest&)>;

/// The boxes of one frame, laid out by the block and flexbox rules of CSS.
class LayoutTree {
public:
    LayoutTree();
    ~LayoutTree();

    /// Forgets every node, keeping the memory of as many as the recent frames used for the next frame.
    void clear();
    /// How many nodes the memory it keeps holds.
    std::size_t nodes_held() const;
    /// Set it before adding nodes: borders, measured widths and `bounds` fall on device pixels.
    void set_scale_factor(float scale_factor);

    /// Adds a box around `children`, none of which may have a parent yet.
    LayoutId add(const LayoutStyle& style, float rem_size, std::span<const LayoutId> children = {});
    /// Adds a leaf whose content size comes from `measure`.
    LayoutId add_measured(const LayoutStyle& style, float rem_size, MeasureFunction measure);

    /// Lays out `root` at `origin`, whatever its margins and insets, and everything below it. A root may be
    /// computed again in other room. A box of a larger layout laid out again on its own lies at the fraction
    /// of a pixel that it lay at there, so that its edges snap as they did.
    void compute(LayoutId root, AvailableSize available, Point origin = {});

    /// The box with its border, relative to the root that was computed.
    Bounds bounds(LayoutId id) const;
    /// The box as layout found it, before `bounds` snaps its edges to device pixels.
    Bounds laid_out_bounds(LayoutId id) const;
    /// How far the children and their margins reach from the box's top left corner, plus the padding and
    /// border at the far sides: what scrolling has to show. It is never less than the box's own size.
    Size scrollable_size(LayoutId id) const;

private:
    struct Nodes;
    std::unique_ptr<Nodes> nodes_;
};

}  // namespace quorbin
