#pragma once

#include "latex/projection/offset.h"
#include "platform/layout/geometry.h"
#include "tamsi/base/text/inline/leaf_geometry.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <variant>

namespace quorbin::application::visual {

using tamsi::base::text::LeafGeometry;

namespace motion {

/// The column that Up, Down and page moves keep. Kind 0 is none; kind 1 keeps the column at `x`.
struct Goal {
    std::uint32_t kind = 0;
    float x = 0;

    bool is_set() const { return kind != 0; }
    /// Whether `x` is the column to aim at, rather than the caret's own.
    bool keeps_column() const { return (kind & 1) != 0; }
    static Goal column(float x) { return {1, x}; }
    bool operator==(const Goal&) const = default;
};

/// A caret in the source, and which of two places on screen it takes where an offset has two: `after` is the
/// start of what follows (the later line at a wrap), otherwise the end of what precedes.
struct Caret {
    std::size_t offset = 0;
    bool after = true;

    bool operator==(const Caret&) const = default;
};

/// A caret place between two chunks, where new blocks can go.
struct GapPlace {
    std::size_t offset = 0;

    bool operator==(const GapPlace&) const = default;
};

using HitPlace = std::variant<Caret, GapPlace>;

struct LineEnds {
    std::pair<latex::projection::Shown, bool> start;
    std::pair<latex::projection::Shown, bool> end;
};

/// The geometry of the leaves laid out in the last frame, as caret motion and hit tests read it.
class Geometry {
public:
    virtual ~Geometry() = default;
    virtual std::optional<float> line_height(latex::projection::LeafKey leaf) const = 0;
    /// The top of the caret's line at its x.
    virtual std::optional<Point> point(latex::projection::LeafKey leaf, latex::projection::Shown shown,
                                       bool after) const = 0;
    virtual std::optional<Bounds> bounds(latex::projection::LeafKey leaf) const = 0;
    /// The laid-out leaf nearest to `point`: first by vertical, then by horizontal distance to its box.
    virtual std::optional<latex::projection::LeafKey> nearest(Point point) const = 0;
    /// The shown offset and side of the caret nearest to `point` in the leaf.
    virtual std::optional<std::pair<latex::projection::Shown, bool>> caret_at(latex::projection::LeafKey leaf,
                                                                              Point point) const = 0;
    /// The carets, as `caret_at` gives them, where the line of the leaf nearest to `point` begins and ends in
    /// the text's order: in a line of both directions, one of them stands inside it on screen.
    virtual std::optional<LineEnds> line_ends(latex::projection::LeafKey leaf, Point point) const = 0;
    virtual bool empty() const = 0;
};

}  // namespace motion

namespace editor {

/// The leaves laid out in the last frame, by leaf key. A leaf that is missing is scrolled out or not drawn.
class Frame final : public motion::Geometry {
public:
    Frame() = default;
    explicit Frame(std::unordered_map<latex::projection::LeafKey, LeafGeometry> leaves);

    const std::unordered_map<latex::projection::LeafKey, LeafGeometry>& leaves() const { return leaves_; }
    const LeafGeometry* find(latex::projection::LeafKey leaf) const;
    void clear() { leaves_.clear(); }

    std::optional<float> line_height(latex::projection::LeafKey leaf) const override;
    std::optional<Point> point(latex::projection::LeafKey leaf, latex::projection::Shown shown,
                               bool after) const override;
    std::optional<Bounds> bounds(latex::projection::LeafKey leaf) const override;
    std::optional<latex::projection::LeafKey> nearest(Point point) const override;
    std::optional<std::pair<latex::projection::Shown, bool>> caret_at(latex::projection::LeafKey leaf,
                                                                      Point point) const override;
    std::optional<motion::LineEnds> line_ends(latex::projection::LeafKey leaf, Point point) const override;
    bool empty() const override { return leaves_.empty(); }

private:
    std::unordered_map<latex::projection::LeafKey, LeafGeometry> leaves_;
};

/// The box of a leaf: its table cell when it fills one, else the union of its pieces.
Bounds leaf_box(const LeafGeometry& leaf);

}  // namespace editor

}  // namespace quorbin::application::visual
