#pragma once

#include "platform/layout/geometry.h"
#include "platform/layout/layout_direction.h"
#include "platform/layout/length.h"

#include <cstdint>
#include <optional>

namespace quorbin {

enum class BoxDisplay : std::uint8_t {
    /// Children are stacked downwards and fill the width. Their margins never collapse.
    Block,
    Flex,
    /// Neither the box nor its children take room or are drawn.
    None,
};

enum class Position : std::uint8_t {
    /// In the flow; insets then shift the box without moving its neighbours.
    Relative,
    /// Out of the flow; insets count from the inside of the direct parent's border.
    Absolute,
};

/// Anything but `Visible` clips the children. `Hidden` and `Scroll` also let a flex item shrink below its
/// content on that axis.
enum class Overflow : std::uint8_t { Visible, Clip, Hidden, Scroll };

enum class FlexDirection : std::uint8_t { Row, Column, RowReverse, ColumnReverse };
enum class FlexWrap : std::uint8_t { NoWrap, Wrap, WrapReverse };

/// Where an item sits across its line. `Start` and `End` follow the flex direction.
enum class AlignItems : std::uint8_t { Stretch, Start, End, Center, Baseline };

/// How free space is shared among the items of a line, or among lines. `Start` and `End` follow the flex
/// direction.
enum class Distribution : std::uint8_t {
    Start,
    End,
    Center,
    SpaceBetween,
    SpaceAround,
    SpaceEvenly,
    Stretch
};

/// All of the parent's width or height.
inline constexpr Length full_length = relative(1);

/// An optional length for each side of a box.
struct EdgeLengths {
    std::optional<Length> top;
    std::optional<Length> right;
    std::optional<Length> bottom;
    std::optional<Length> left;

    static constexpr EdgeLengths all(Length length) { return {length, length, length, length}; }

    void set_horizontal(Length length) { left = right = length; }
    void set_vertical(Length length) { top = bottom = length; }
    /// The side at which a line of text starts, and the one at which it ends.
    std::optional<Length>& start(LayoutDirection direction) {
        return direction == LayoutDirection::LeftToRight ? left : right;
    }
    std::optional<Length>& end(LayoutDirection direction) {
        return direction == LayoutDirection::LeftToRight ? right : left;
    }

    /// Unset sides are 0. Fractions are of `whole`'s width at the left and right, of its height otherwise.
    Edges to_pixels(float rem_size, Size whole = {}) const;
    void refine(const EdgeLengths& other);

    bool operator==(const EdgeLengths&) const = default;
};

/// An optional length for each axis.
struct SizeLengths {
    std::optional<Length> width;
    std::optional<Length> height;

    constexpr std::optional<Length>& operator[](Axis axis) {
        return axis == Axis::Horizontal ? width : height;
    }
    constexpr const std::optional<Length>& operator[](Axis axis) const {
        return axis == Axis::Horizontal ? width : height;
    }
    void refine(const SizeLengths& other);

    bool operator==(const SizeLengths&) const = default;
};

/// The part of a style that decides sizes and positions, with the meanings of CSS. Sizes include padding and
/// border. An unset enumeration stands for its first value.
struct LayoutStyle {
    std::optional<BoxDisplay> display;
    std::optional<Position> position;
    std::optional<Overflow> overflow_x;
    std::optional<Overflow> overflow_y;

    EdgeLengths inset;
    SizeLengths size;
    SizeLengths min_size;
    SizeLengths max_size;
    /// Width divided by height; it supplies whichever of the two is auto.
    std::optional<float> aspect_ratio;
    EdgeLengths margin;
    EdgeLengths padding;
    EdgeLengths border_widths;

    std::optional<FlexDirection> flex_direction;
    std::optional<FlexWrap> flex_wrap;
    std::optional<AlignItems> align_items;
    /// Stretch when unset.
    std::optional<Distribution> align_content;
    std::optional<Distribution> justify_content;
    /// `width` lies between columns, `height` between rows.
    SizeLengths gap;

    /// The parent's `align_items` when unset.
    std::optional<AlignItems> align_self;
    std::optional<Length> flex_basis;
    /// 0 when unset.
    std::optional<float> flex_grow;
    /// 1 when unset.
    std::optional<float> flex_shrink;

    void set_flex(FlexDirection direction) {
        display = BoxDisplay::Flex;
        flex_direction = direction;
    }

    Overflow overflow(Axis axis) const {
        return (axis == Axis::Horizontal ? overflow_x : overflow_y).value_or(Overflow::Visible);
    }
    /// The border in whole device pixels, so that opposite sides look alike and a thin one never vanishes.
    Edges border_pixels(float rem_size, float scale_factor) const;
    /// The inside of the padding of a box at `bounds`. Fractions refer to the box itself.
    Bounds content_bounds(Bounds bounds, float rem_size, float scale_factor) const;
    /// Takes over every field that `other` sets.
    void refine(const LayoutStyle& other);

    bool operator==(const LayoutStyle&) const = default;
};

/// One step of refining a record of optional fields.
template <typename T>
constexpr void refine_field(std::optional<T>& field, const std::optional<T>& other) {
    if (other)
        field = other;
}

}  // namespace quorbin
