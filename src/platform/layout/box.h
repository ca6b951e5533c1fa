#pragma once

// The inside of the layout engine. Widths are settled before heights, so a node is only ever asked for its
// two intrinsic widths and for its height at a given width. Both answers are cached, which keeps the work
// close to linear however deeply boxes nest.

#include "platform/layout/layout_style.h"
#include "platform/layout/layout_tree.h"

#include <array>

namespace quorbin::layout {

template <typename T>
struct PerAxis {
    T horizontal{};
    T vertical{};

    constexpr T& operator[](Axis axis) { return axis == Axis::Horizontal ? horizontal : vertical; }
    constexpr const T& operator[](Axis axis) const {
        return axis == Axis::Horizontal ? horizontal : vertical;
    }
};

struct Sides {
    PerAxis<Length> start;
    PerAxis<Length> end;
};

/// A size that may not be known on either axis, such as the one that fractions refer to.
using PartialSize = PerAxis<std::optional<float>>;

/// A `LayoutStyle` with its defaults filled in and its rems turned into pixels.
struct NodeStyle {
    NodeStyle(const LayoutStyle& style, float rem_size, float scale_factor);

    PerAxis<Length> size;
    PerAxis<Length> min_size;
    PerAxis<Length> max_size;
    PerAxis<Length> gap;
    Sides inset;
    Sides margin;
    Sides padding;
    Edges border;
    Length flex_basis;
    float flex_grow;
    float flex_shrink;
    std::optional<float> aspect_ratio;
    PerAxis<bool> shrinks_below_content;
    BoxDisplay display;
    Position position;
    FlexDirection direction;
    FlexWrap wrap;
    AlignItems align_items;
    std::optional<AlignItems> align_self;
    Distribution align_content;
    Distribution justify_content;
};

/// The last few content heights of a node, by content width.
class HeightCache {
public:
    std::optional<float> find(float width) const;
    void store(float width, float height) { entries_[stored_++ % entries_.size()] = {width, height}; }

private:
    std::array<Size, 4> entries_;
    std::size_t stored_ = 0;
};

struct Node {
    Node(const LayoutStyle& layout_style, float rem_size, float scale)
        : style(layout_style, rem_size, scale), scale_factor(scale) {}

    bool is_displayed() const { return style.display != BoxDisplay::None; }
    bool is_in_flow() const { return is_displayed() && style.position == Position::Relative; }

    NodeStyle style;
    float scale_factor;
    MeasureFunction measure;
    Node* first_child = nullptr;
    Node* next_sibling = nullptr;

    // All three leave out the node's own padding and border.
    std::optional<float> min_content_width;
    std::optional<float> max_content_width;
    HeightCache content_heights;

    // The outcome of the last `Box::place`.
    Bounds bounds;
    Size trailing_margin;
    Size trailing_frame;
    std::optional<float> baseline;
};

/// `length` in pixels; nothing for auto, or for a fraction of something unknown.
inline std::optional<float> resolve(Length length, std::optional<float> whole) {
    if (length.unit == Length::Unit::Pixels)
        return length.value;
    if (length.unit == Length::Unit::Fraction && whole)
        return length.value * *whole;
    return std::nullopt;
}

/// Whether fractions of a box's height mean anything to its children. They do not when it was itself taken
/// from those children.
enum class HeightKind : std::uint8_t { Definite, FromContent };

/// A node with its lengths resolved against its container. Every size here includes padding and border.
struct Box {
    Box(Node& box_node, PartialSize container);

    float clamp(Axis axis, float length) const { return std::max(min[axis], std::min(length, max[axis])); }
    float margins(Axis axis) const { return margin.size()[axis]; }
    bool has_auto_margin(Axis axis) const {
        return node->style.margin.start[axis].is_auto() || node->style.margin.end[axis].is_auto();
    }

    /// The size the content asks for, whatever the box's own size and limits say.
    float content_width(AvailableSpace room) const;
    float content_height(float width) const;

    /// The size the box takes when nothing stretches or shrinks it. `room` includes the margins.
    float preferred_width(AvailableSpace room) const;
    float preferred_height(float width) const;
    /// The width of a box that fills `room` unless its style says otherwise.
    float filling_width(float room) const;
    /// The size on `axis` that the aspect ratio, if there is one, derives from the size on the other.
    std::optional<float> size_from_ratio(Axis axis, std::optional<float> other) const;

    /// From the top of the box to its first baseline, or to its bottom edge when it has none.
    float baseline(Size box_size) const;

    /// Fixes the box at `bounds` and lays out everything inside it.
    void place(Bounds bounds, HeightKind height_kind) const;
    /// `place`, shifted by the insets of a relatively positioned box.
    void place_in_flow(Bounds bounds, HeightKind height_kind, PartialSize container) const;

    Node* node;
    /// Auto margins count as 0 here.
    Edges margin;
    /// Padding plus border.
    Edges frame;
    PartialSize size;
    Size min;
    Size max;
};

/// Where an absolute box goes on an axis without insets: into `area`, with the share `alignment` of the free
/// space before it.
struct StaticPosition {
    Bounds area;
    PerAxis<float> alignment;
};

void place_absolute(Node& node, const Node& parent, StaticPosition fallback);

// The two kinds of container. These sizes and bounds are those inside the padding.

float block_content_width(Node& container, AvailableSpace room);
float block_content_height(Node& container, float width);
void place_block_children(Node& container, Bounds content, HeightKind height_kind);

float flex_content_width(Node& container, AvailableSpace room, std::optional<float> height);
float flex_content_height(Node& container, float width);
void place_flex_children(Node& container, Bounds content, HeightKind height_kind);

}  // namespace quorbin::layout
