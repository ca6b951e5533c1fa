#pragma once

#include "platform/element/element.h"
#include "platform/element/image_source.h"
#include "platform/paint/image.h"
#include "tamsi/base/text/inline/highlight.h"
#include "tamsi/base/text/inline/inline_state.h"
#include "tamsi/base/text/model/mark.h"
#include "tamsi/base/text/reveal_at.h"

#include <functional>
#include <variant>

namespace quorbin::tamsi::base::text {

/// The run of text in which an inline object stands.
struct InlineRenderContext {
    TextStyle text_style;
    float font_size = 0;
    float line_height = 0;
    float rem_size = 0;
};

/// What an inline object looks like. It is laid out at its natural size.
struct InlineElement {
    Element element;
    /// From its top. Without one, it reaches as far below the baseline as a line of text does.
    std::optional<float> baseline;
};

/// A picture of a fixed size that stands for an object, which the flow paints itself where an element would
/// draw only that picture: no element is made for it in any frame.
struct InlinePicture {
    /// Nothing is painted without one, though it takes its room.
    SharedImage image;
    Size size;
    /// From its top. Without one, it reaches as far below the baseline as a line of text does.
    std::optional<float> baseline;
};

/// Its ranges count from the start of `text`.
struct FlowText {
    SharedString text;
    SharedRanges<InlineHighlight> highlights;
    SharedRanges<LinkMark> links;
    ColorRanges backgrounds;
    /// Gets the selected part of `text`. May be null.
    SharedInlineState state;
    std::optional<RevealAt> reveal;
};

/// What an object shows, which stays while what it stands for does: a long paragraph keeps the faces of its
/// objects with the pieces it was cut into, and each frame's objects point at them, rather than make each
/// one's texts, picture and drawing again for thousands of objects at every frame.
struct ObjectFace {
    /// Laid over the flow's text style.
    HighlightStyle style;
    /// Shown if `render` gives nothing usable.
    SharedString text;
    /// What a double click on it selects.
    SharedString selection_text;
    std::optional<LinkMark> link;
    std::function<std::optional<InlineElement>(const InlineRenderContext&, Context&)> render;
    /// Where not empty, what settles with the run the size of what `render` gives: while an object has the
    /// same, text and style as at the last frame, its measure is taken again, and its element is made only
    /// where it is drawn.
    std::string size_key;
    /// Drawn in place of what `render` gives, where set.
    std::optional<InlinePicture> picture;
};

/// Something that stands in a line like one glyph.
struct FlowObject {
    /// Never null.
    std::shared_ptr<const ObjectFace> face = std::make_shared<ObjectFace>();
    /// The face's, as this frame draws it: the editor may give it a colour of its own.
    HighlightStyle style;
    /// Gets whether the selection covers it. May be null.
    std::shared_ptr<bool> selected;
    /// Unique in the flow.
    std::uint64_t number = 0;

    /// One of `face`, in its style.
    static FlowObject of(ObjectFace face, std::uint64_t number = 0, std::shared_ptr<bool> selected = {}) {
        HighlightStyle style = face.style;
        return {std::make_shared<ObjectFace>(std::move(face)), std::move(style), std::move(selected), number};
    }
    /// A copy of the face, which it now shows, to change: the face it had may be another object's too.
    ObjectFace& edit_face() {
        auto own = std::make_shared<ObjectFace>(*face);
        ObjectFace& edited = *own;
        face = std::move(own);
        return edited;
    }
};

struct FlowImage {
    ImageSource source;
    /// A fraction is one of the line height.
    std::optional<Length> width;
    std::optional<Length> height;
    VerticalAlign align = VerticalAlign::Baseline;
    SharedString alt;
    std::optional<LinkMark> link;
    std::optional<Span> span;
};

using InlineFlowItem = std::variant<FlowText, FlowObject, FlowImage>;

}  // namespace quorbin::tamsi::base::text
