#include "app/visual/rows/drawing.h"

#include "platform/element/cached_scope.h"
#include "platform/layout/layout_style.h"
#include "platform/window/context.h"
#include "tamsi/base/text/inline/editor_sink.h"

#include <utility>

namespace quorbin::application::visual::rows {

namespace text = tamsi::base::text;

namespace {

class Measured final : public ElementNode {
public:
    Measured(Element content, std::shared_ptr<float> height, Measure measure)
        : content_(std::move(content)), height_(std::move(height)), measure_(measure) {}

    LayoutId request_layout(Context& context) override { return content_.request_layout(context); }
    void prepaint(Bounds bounds, Context& context) override {
        *height_ = measure_ == Measure::Pixels
                       ? bounds.size.height
                       : context.layout_tree().laid_out_bounds(content_.layout_id()).height();
        content_.prepaint(context);
    }
    void paint(Bounds, Context& context) override { content_.paint(context); }

private:
    Element content_;
    std::shared_ptr<float> height_;
    Measure measure_;
};

/// Around a view's drawing: keeps where its leaves were laid out, and reports that to the editor again when
/// the view draws nothing new.
class DrawingFrame final : public ElementNode {
public:
    DrawingFrame(std::shared_ptr<LastDrawing> last, const ViewDrawing& drawing,
                 const text::LeafColorRanges& backgrounds, Element child, bool cached, bool in_place = false)
        : last_(std::move(last)),
          drawing_(&drawing),
          backgrounds_(&backgrounds),
          child_(std::move(child)),
          cached_(cached),
          in_place_(in_place) {}

    LayoutId request_layout(Context& context) override { return child_.request_layout(context); }

    void prepaint(Bounds bounds, Context& context) override {
        text::EditorSink* outer = text::EditorSink::current();
        auto leaves = text::collect_leaf_geometry(
            *backgrounds_, [&] { child_.prepaint(context); }, &context, &last_->geometry);
        const bool drawn_now = !cached_ || drawing_->rendered == context.frame_number();
        if (drawn_now) {
            last_->geometry = std::move(leaves);
        } else {
            // A drawing copied to another place, as the items after a line added above them are, shows its
            // leaves that far on.
            if (bounds.origin != last_->origin)
                text::move_leaf_geometry(last_->geometry, bounds.origin - last_->origin,
                                         context.content_mask());
            // Only the views inside it that were drawn again in their places told of their leaves.
            for (auto& [key, leaf] : leaves)
                last_->geometry.insert_or_assign(key, std::move(leaf));
        }
        const std::optional<float> was = std::exchange(last_->height, bounds.size.height);
        // The width that its content was given, before snapping, so that laid out on its own at it, its lines
        // break as they did here.
        const Bounds laid_out = context.layout_tree().laid_out_bounds(child_.layout_id());
        last_->width = laid_out.width();
        last_->laid_out_height = laid_out.height();
        last_->origin = bounds.origin;
        last_->frame = context.frame_number();
        // Drawn again at the height of its last layout, for what its look does not hold, such as a picture
        // decoded meanwhile: if that changed its height, the next frame lays it out.
        if ((cached_ && drawn_now && *drawing_->content_height != bounds.size.height) ||
            (in_place_ && was != bounds.size.height)) {
            last_->height.reset();
            context.request_animation_frame();
        }
        if (outer)
            text::report_leaf_geometry(last_->geometry, *outer);
    }

    void paint(Bounds, Context& context) override { child_.paint(context); }

private:
    std::shared_ptr<LastDrawing> last_;
    const ViewDrawing* drawing_;
    const text::LeafColorRanges* backgrounds_;
    Element child_;
    bool cached_;
    /// Drawn inside its view, in the place of its last drawing.
    bool in_place_;
};

}  // namespace

Element measured(Element content, std::shared_ptr<float> height, Measure measure) {
    return Measured(std::move(content), std::move(height), measure);
}

Element drawn_again(std::shared_ptr<LastDrawing> last, const ViewDrawing& drawing,
                    const text::LeafColorRanges& backgrounds, AnyView view, KeptBy by) {
    LayoutStyle style;
    style.size.width = full_length;
    style.size.height = px(last->laid_out_height);
    style.flex_grow = 0;
    style.flex_shrink = 0;
    return DrawingFrame(std::move(last), drawing, backgrounds, quorbin::cached(std::move(view), style, by),
                        true);
}

Element drawn_in_place(std::shared_ptr<LastDrawing> last, const ViewDrawing& drawing,
                       const text::LeafColorRanges& backgrounds, Element content) {
    return DrawingFrame(std::move(last), drawing, backgrounds, std::move(content), false, true);
}

Element drawn_anew(std::shared_ptr<LastDrawing> last, const ViewDrawing& drawing,
                   const text::LeafColorRanges& backgrounds, AnyView view, KeptBy by) {
    return DrawingFrame(std::move(last), drawing, backgrounds, laid_out_as_cached(std::move(view), by),
                        false);
}

}  // namespace quorbin::application::visual::rows
