#pragma once

#include "platform/input/hitbox.h"
#include "tamsi/base/text/inline/flow_item.h"
#include "tamsi/base/text/inline/inline_host.h"
#include "tamsi/base/text/inline/measured_flow.h"
#include "tamsi/base/text/link.h"

#include <unordered_map>

namespace quorbin::tamsi::base::text {

/// The text style that objects of one look take in a run of text, and what it measures.
struct ObjectLook {
    std::shared_ptr<const TextStyle> style;
    InlineRenderContext run;
    FontMetrics font;
};

/// The looks of the objects of one flow in one text style, each worked out once: most objects of a
/// paragraph look alike, and a paragraph may hold thousands.
class ObjectLooks {
public:
    explicit ObjectLooks(const Context& context);

    const ObjectLook& of(const HighlightStyle& highlight);
    /// Whether they are the looks of the present text style.
    bool fit(const Context& context) const;

private:
    /// Past that many, a look is worked out for each object. A look given stays good until the next is asked
    /// for.
    static constexpr size_t most_kept = 8;

    TextStyle base_;
    float rem_size_;
    std::vector<std::pair<HighlightStyle, ObjectLook>> kept_;
    ObjectLook other_;
};

/// What an object measured at its natural size.
struct ObjectMeasure {
    MeasuredObject measured;
    /// The one that its element gave, if any.
    std::optional<float> baseline;
};

/// The measures of a flow's objects at the last frame, by their size keys, for those that have one. They hold
/// in the text style of the flow's looks, at one scale and in the theme's fonts.
class KeptObjectMeasures {
public:
    /// The measure that `item` had at the last frame, if it had one and has not changed since.
    const ObjectMeasure* take(const FlowObject& item);
    /// The one of an object measured this frame.
    void keep(const FlowObject& item, const ObjectMeasure& measure);
    /// Forgets those that the last frame neither took nor kept, and all of them at another scale.
    void next_frame(const Context& context);
    void clear() { kept_.clear(); }
    /// Adds those of another flow that it lacks, as if this one's last frame had measured them, where they
    /// hold at the same scale and in the same fonts.
    void take_from(const KeptObjectMeasures& other);

private:
    struct Kept {
        SharedString text;
        HighlightStyle style;
        ObjectMeasure measure;
        bool seen = false;
    };

    float scale_factor_ = 0;
    FontFamily ui_font_;
    FontFamily mono_font_;
    std::unordered_map<std::string, Kept> kept_;
};

/// An object of a flow, for one frame. It is selected whole or not at all.
class InlineObject {
public:
    /// Renders and measures `item`, which must outlive this, in `look`, one of the present text style.
    InlineObject(const FlowObject& item, const ObjectLook& look, Context& context);
    /// Takes `measure` as the one that `item` has in `look`, and renders its element only where that is
    /// needed: to draw it, or to fit it into a narrower line.
    InlineObject(const FlowObject& item, const ObjectLook& look, const ObjectMeasure& measure);

    /// At its natural size.
    const MeasuredObject& measured() const { return measured_; }
    ObjectMeasure measure() const { return {measured_, baseline_}; }
    /// In a line of `width`: an element wider than that is laid out again in that room, so that text in it
    /// wraps as a block's does. One that cannot narrow, or that is shown as text, keeps its size.
    MeasuredObject fitted(float width, Context& context);

    /// `line` is the one that it stands in, and `paragraph` all of them.
    void prepaint(Bounds bounds, Bounds line, const LineBox& paragraph, bidi::Direction direction,
                  Context& context);
    void paint(const LinkClickHandler& on_link_click, Context& context);

private:
    bool adopt(InlineElement rendered, Context& context);
    /// Makes the element of an object whose measure was taken, unless it is made, under the object's id.
    void render_kept(Context& context);
    /// Takes `size`, as layout gave it, in place of the text's, if it makes sense.
    bool take_size(Size size, std::optional<float> baseline);
    bool shows_picture() const { return item_.face->picture && !measured_.shrinks; }
    void prepaint_element(Bounds bounds, Context& context);
    void paint_picture(Context& context) const;
    /// Lays the element out in `room`, unless it already is.
    Size lay_out(AvailableSpace room, Context& context);
    void within(Context& context, FunctionRef<void()> body) const;
    bool is_selected(const PaintedSelection& source) const;
    void paint_selection(const std::shared_ptr<InlineHost>& host, Context& context) const;
    void paint_link(const std::shared_ptr<InlineHost>& host, const LinkClickHandler& handler,
                    Context& context) const;

    const FlowObject& item_;
    std::shared_ptr<const TextStyle> style_;
    /// The sizes of the run in `style_`, where the element is still to be made.
    struct RunSizes {
        float font_size = 0;
        float line_height = 0;
        float rem_size = 0;
    };
    std::optional<RunSizes> unrendered_;
    MeasuredObject measured_;
    /// The one that the element gave, if any.
    std::optional<float> baseline_;
    Element element_;
    /// Where the item's picture is painted, as its element's box would stand.
    Bounds picture_bounds_;
    /// That of the element's last layout.
    AvailableSpace room_ = AvailableSpace::max_content();
    Bounds bounds_;
    /// As wide as the object, and as high as its line.
    Bounds slot_;
    LineBox paragraph_;
    bidi::Direction direction_ = bidi::Direction::LeftToRight;
    Hitbox hitbox_;
};

}  // namespace quorbin::tamsi::base::text
