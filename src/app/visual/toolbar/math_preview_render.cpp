/*
 * Builds the floating picture of the formula at the caret and hangs it there. Rendering picks the
 * picture from the asset cache, falling back to the last one drawn while a new one is pending or
 * has failed, and wraps it in a deferred element. That element picks its place later, at prepaint,
 * when the caret's bounds for the frame are known, and may still decide not to show. Both stages
 * write to the editor's math tip, so `displayed` and `error` describe what ended up on screen.
 */
#include "app/visual/assets.h"
#include "app/visual/completion/completion.h"
#include "app/visual/editor/editor.h"
#include "app/visual/editor/math_tip.h"
#include "app/visual/latency.h"
#include "app/visual/tips/tips.h"
#include "app/visual/toolbar/math_preview.h"
#include "platform/element/anchored.h"
#include "platform/element/deferred.h"
#include "platform/element/div.h"
#include "platform/element/image_element.h"
#include "platform/window/context.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::application::visual::toolbar {
namespace {

using editor::VisualEditor;

// Kept clear between the preview and the window's edges when the box is snapped inside them.
constexpr float window_margin = 8;
// Fades the earlier picture while an error line stands under it, as it does not show the formula
// as now typed.
constexpr float error_opacity = 0.55f;
constexpr int overlay_priority = 100;

/// Hangs the preview by the caret where this frame's rows laid it out. What is deferred is prepainted after
/// the rows, so the preview follows a caret that a key moved in the frame that shows the key, instead of
/// standing where the caret was and asking for another frame of the whole editor to move.
class AtCaret final : public ElementNode {
public:
    // `needed` is the height worked out by `preview_size`; the box itself is not measured again
    // when choosing above or below.
    AtCaret(Entity<VisualEditor> editor, Element box, float needed)
        : editor_(std::move(editor)), needed_(needed) {
        anchored_.snap_to_window(Edges::all(window_margin)).child(std::move(box));
    }

    LayoutId request_layout(Context& context) override { return anchored_.request_layout(context); }

    void prepaint(Bounds bounds, Context& context) override {
        const float window_height = context.viewport_size().height;
        const auto place = editor_.update([&](VisualEditor& editor) -> std::optional<PreviewPlace> {
            auto* held = std::get_if<std::unique_ptr<editor::math_tip::Tip>>(&editor.math_tip);
            editor::math_tip::Tip* tip = held ? held->get() : nullptr;
            if (!tip)
                return std::nullopt;
            // A caret laid out nowhere in this frame is scrolled away, and its tip goes with it.
            const auto caret = editor.caret_bounds();
            // For a caret from 300 to 320, a viewport top of 100 and a window 800 high, a needed
            // height of 150 fits above, as 200 is at least 162, and the corner lies at 296. A
            // needed height of 200 wants 212, so the preview goes below, at 324.
            const auto place =
                caret ? place_preview(*caret, editor.viewport, window_height, needed_) : std::nullopt;
            tip->displayed = place.has_value();
            // An error line that has no place is not on screen, so the tip must not go on
            // reporting it.
            if (!place)
                tip->error.reset();
            return place;
        });
        // Remembered for `paint`, which must skip the anchored element when it was not prepainted
        // in this frame.
        placed_ = place.has_value();
        if (!placed_)
            return;
        anchored_.position(place->corner).anchor(place->above ? Anchor::BottomLeft : Anchor::TopLeft);
        anchored_.prepaint(bounds, context);
    }

    void paint(Bounds bounds, Context& context) override {
        if (placed_)
            anchored_.paint(bounds, context);
    }

private:
    Entity<VisualEditor> editor_;
    float needed_;
    Anchored anchored_;
    bool placed_ = false;
};

}  // namespace

Element render_math_preview(VisualEditor& editor, Context& context) {
    auto* held = std::get_if<std::unique_ptr<editor::math_tip::Tip>>(&editor.math_tip);
    editor::math_tip::Tip* tip = held ? held->get() : nullptr;
    if (!tip)
        return {};
    // Cleared ahead of the early returns, so that a frame without a preview leaves the tip saying
    // that nothing is shown. `displayed` becomes true again only in `AtCaret::prepaint`.
    tip->displayed = false;
    tip->error.reset();
    // The completion list stands where the preview would.
    if (!editor.palette || context.focused() != editor.focus || !tip->source ||
        completion::shown(*editor.source))
        return {};

    const Ink ink{editor.palette->ink, editor.palette->text_size};
    std::optional<Picture> shown;
    std::optional<std::string> error;
    editor.assets.update([&](Assets& assets) {
        const Glance glance = assets.glance(*tip->source, ink, tip->chunk);
        switch (glance.state) {
        case Glance::State::Ready:
            shown = glance.picture;
            // Kept together with its ink, so that `last_in` can be asked for a picture that suits
            // the present colour and text size.
            tip->last = editor::math_tip::Last{*tip->source, *glance.picture, ink.colour, ink.text_size};
            // The delay is logged only once the picture is that of the present formula, and the
            // exchange empties `changed`, so later frames with the same picture do not log it
            // again.
            if (*tip->source == tip->formula && tip->changed) {
                log_latency("math popup", *std::exchange(tip->changed, std::nullopt));
            }
            break;
        // The last picture stays up while the new one is made, so the preview does not vanish
        // between keys.
        case Glance::State::Pending: shown = tip->last_in(ink, assets); break;
        case Glance::State::Failed:
            // A failure without a reason passes an empty text, for which `error_line` gives its
            // fixed sentence.
            error = error_line(glance.why ? std::string_view(*glance.why) : std::string_view());
            shown = tip->last_in(ink, assets);
            break;
        }
    });
    // Without a picture there is no box to hold the error line either, so a formula that fails
    // before any picture was made shows nothing, and the tip's error stays unset.
    if (!shown)
        return {};

    // A picture of 960 by 100 is drawn at half size, 480 by 50; with an error line the height
    // needed is 50 + 14 + 20 = 84.
    const PreviewSize size = preview_size(shown->size, error.has_value());
    tip->error = error;

    const auto& colors = tamsi::theme().colors;
    Div picture = div().child(img(shown->image).w(Length(size.drawn.width)).h(Length(size.drawn.height)));
    if (error)
        picture.opacity(error_opacity);
    Div box = tips::card_box("visual-math-tip").max_w(496_px).child(std::move(picture));
    if (error)
        box.child(div().text_xs().text_color(colors.danger_background).truncate().child(*error));
    return deferred(AtCaret(entity_from(&editor), std::move(box), size.needed), overlay_priority);
}

}  // namespace quorbin::application::visual::toolbar
