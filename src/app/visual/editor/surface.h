#pragma once

#include "app/visual/editor/frame.h"
#include "platform/element/element.h"
#include "platform/entity/entity.h"
#include "platform/input/focus.h"
#include "support/range.h"
#include "tamsi/base/text/inline/leaf_geometry.h"

#include <optional>

// The element around the visual editor's rows. It collects where every leaf was laid out, lets the editor
// act on that fresh geometry, and paints what the rows do not: find hits, underlines, table rules and the
// caret.
namespace quorbin::application::visual::editor {
class VisualEditor;
}

namespace quorbin::application::visual::surface {

using tamsi::base::text::LeafColorRanges;

/// One underline of one visual line.
struct Underline {
    Bounds bounds;
    Hsla color;
};

class Surface final : public ElementNode {
public:
    struct Decorations {
        /// Painted behind the text by each leaf.
        std::shared_ptr<const LeafColorRanges> backgrounds;
        /// Underlined here.
        LeafColorRanges underlines;
        /// Painted here where the leaves were laid out: behind their text, over their boxes.
        std::shared_ptr<const LeafColorRanges> found;
        /// The rows for which the maps were made.
        std::optional<Range> decorated;
    };

    Surface(Entity<editor::VisualEditor> editor, Element child, FocusHandle focus, Decorations decorations);

    LayoutId request_layout(Context& context) override;
    void prepaint(Bounds bounds, Context& context) override;
    void paint(Bounds bounds, Context& context) override;

private:
    Entity<editor::VisualEditor> editor_;
    Element child_;
    FocusHandle focus_;
    Decorations decorations_;
};

/// One box of a find hit.
struct FoundBox {
    Bounds bounds;
    Hsla color;
};

/// The boxes of the find hits `found` where `geometry` laid their leaves out: behind their text, of the lines
/// from `top` to `bottom`, or, if `over`, over their boxes.
std::vector<FoundBox> found_boxes(const editor::Frame& geometry, const LeafColorRanges& found, float top,
                                  float bottom, bool over);

/// The underline shapes of the shown ranges of one leaf: one per visual line that a range crosses.
std::vector<Underline> underlines_of(const motion::Geometry& geometry, latex::projection::LeafKey leaf,
                                     std::string_view text, const tamsi::base::text::ColorRanges& ranges,
                                     float line_height, float caret_height);

/// The underline shapes of one leaf, as `geometry` laid it out, that meet the band from `top` to `bottom`.
/// Only the ranges on the leaf's lines near the band are placed, so that a long paragraph does not place all
/// of its underlines at each frame.
std::vector<Underline> underlines_between(const editor::Frame& geometry, latex::projection::LeafKey leaf,
                                          std::string_view text, const tamsi::base::text::ColorRanges& ranges,
                                          float top, float bottom);

/// The points of a wavy underline from `start` to `end` along `y`, stroked by the painter.
std::vector<Point> wave_points(float start, float end, float y);

}  // namespace quorbin::application::visual::surface
