#pragma once

#include "platform/element/cached_scope.h"
#include "platform/element/element.h"
#include "tamsi/base/text/inline/leaf_geometry.h"

#include <cstdint>
#include <memory>
#include <optional>

// A row, or a block of the row that holds the caret, drawn in a view of its own: what the view keeps of its
// last drawing, and the element around it that reports where its leaves lay when the view draws nothing new.
namespace quorbin::application::visual::rows {

/// What the view itself records of its drawing.
struct ViewDrawing {
    /// The frame that last made its elements.
    std::uint64_t rendered = 0;
    /// That of its content, when it was last laid out.
    std::shared_ptr<float> content_height = std::make_shared<float>(0);
};

/// What the one who draws the view keeps of its last frame.
struct LastDrawing {
    /// As laid out in frame `frame`.
    std::optional<float> height;
    /// That height before it was snapped to the pixels: taken again, the drawing is given this one, so that
    /// what follows it in the tree stands where it stood, as a list inside an item whose lines lie a
    /// fraction of a pixel off does.
    float laid_out_height = 0;
    float width = 0;
    /// Where it stood.
    Point origin;
    std::uint64_t frame = 0;
    /// Where its leaves lay then.
    tamsi::base::text::LeafGeometries geometry;
};

/// Which height `measured` learns.
enum class Measure : std::uint8_t {
    /// Snapped to the device's pixels, as it is drawn: it depends on where the content stands.
    Pixels,
    /// Before snapping: boxes of such heights, one after another, stand where their contents stood.
    LaidOut,
};

/// `content`, which writes to `height` the height at which it was laid out.
Element measured(Element content, std::shared_ptr<float> height, Measure measure = Measure::Pixels);

/// `view`'s last drawing taken again, at the height of its last layout, found as `by` says. `last`, which the
/// element holds, owns `drawing`, the view's record, and `backgrounds`, those of the view's own leaves: where
/// the leaves lay in that layout is reported to the editor again.
Element drawn_again(std::shared_ptr<LastDrawing> last, const ViewDrawing& drawing,
                    const tamsi::base::text::LeafColorRanges& backgrounds, AnyView view,
                    KeptBy by = KeptBy::Place);

/// `content`, which `view` draws in the place of its last drawing while the drawing around it is taken again:
/// `last` learns where its leaves lie now, and tells the editor. At another height than its last, it is laid
/// out again in the next frame.
Element drawn_in_place(std::shared_ptr<LastDrawing> last, const ViewDrawing& drawing,
                       const tamsi::base::text::LeafColorRanges& backgrounds, Element content);

/// `view` drawn now, laid out here so that the list learns its height, and kept for a frame that takes the
/// drawing again; `last` keeps where its leaves lay.
Element drawn_anew(std::shared_ptr<LastDrawing> last, const ViewDrawing& drawing,
                   const tamsi::base::text::LeafColorRanges& backgrounds, AnyView view,
                   KeptBy by = KeptBy::Place);

}  // namespace quorbin::application::visual::rows
