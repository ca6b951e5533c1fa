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

constexpr float window_margin = 8;
constexpr float error_opacity = 0.55f;
constexpr int overlay_priority = 100;

}  // namespace

Element render_math_preview(VisualEditor& editor, Context& context) {
    auto* held = std::get_if<std::unique_ptr<editor::math_tip::Tip>>(&editor.math_tip);
    editor::math_tip::Tip* tip = held ? held->get() : nullptr;
    if (!tip)
        return {};
    tip->displayed = false;
    tip->error.reset();
    tip->placed_at.reset();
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
            tip->last = editor::math_tip::Last{*tip->source, *glance.picture, ink.colour, ink.text_size};
            if (*tip->source == tip->formula && tip->changed) {
                log_latency("math popup", *std::exchange(tip->changed, std::nullopt));
            }
            break;
        case Glance::State::Pending: shown = tip->last_in(ink, assets); break;
        case Glance::State::Failed:
            error = error_line(glance.why ? std::string_view(*glance.why) : std::string_view());
            shown = tip->last_in(ink, assets);
            break;
        }
    });
    if (!shown)
        return {};

    const PreviewSize size = preview_size(shown->size, error.has_value());
    const auto caret = editor.caret_bounds();
    if (caret)
        tip->caret = caret;
    const std::optional<Bounds> at = caret ? caret : tip->caret;
    if (!at)
        return {};
    const auto place = place_preview(*at, editor.viewport, context.viewport_size().height, size.needed);
    if (!place)
        return {};
    tip->placed_at = *at;
    tip->displayed = true;
    tip->error = error;

    const auto& colors = tamsi::theme().colors;
    Div picture = div().child(img(shown->image).w(Length(size.drawn.width)).h(Length(size.drawn.height)));
    if (error)
        picture.opacity(error_opacity);
    Div box = tips::card_box("visual-math-tip").max_w(496_px).child(std::move(picture));
    if (error)
        box.child(div().text_xs().text_color(colors.danger_background).truncate().child(*error));
    return deferred(anchored()
                        .position(place->corner)
                        .anchor(place->above ? Anchor::BottomLeft : Anchor::TopLeft)
                        .snap_to_window(Edges::all(window_margin))
                        .child(std::move(box)),
                    overlay_priority);
}

}  // namespace quorbin::application::visual::toolbar
