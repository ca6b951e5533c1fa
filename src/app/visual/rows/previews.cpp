/*
 * Draws three kinds of custom Markdown block: a formula's preview with its status line, a banner
 * and a callout's title. `extensions` registers each renderer under its kind, and the renderer
 * then reads its own data type from the node it is handed. A node that holds no such data becomes
 * an empty `div`.
 */
#include "app/visual/assets.h"
#include "app/visual/rows/atom.h"
#include "app/visual/rows/atom_plugin.h"
#include "app/visual/rows/extensions.h"
#include "math/engine.h"
#include "platform/element/div.h"
#include "platform/element/image_element.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::application::visual::rows {

namespace text = tamsi::base::text;

namespace {

/// How an earlier picture shows while it stands in for the present source.
constexpr float earlier_opacity = 0.65f;

// `is_fetching` takes no formula, so while it holds, each pending preview shows the download
// notice in place of `otherwise`.
const char* pending_text(const char* otherwise) {
    return math::is_fetching() ? "Downloading packages\u2026" : otherwise;
}

}  // namespace

Element render_math_preview(const text::MarkdownNode& node, Context&) {
    const LiveMath* live = node.data<LiveMath>();
    if (!live)
        return div().into_element();
    std::string status;
    // Only `Ready` raises this to 1, so a picture kept in the `Earlier` or `Failed` state is drawn
    // at 0.65.
    float opacity = earlier_opacity;
    switch (live->state) {
    case LiveMath::State::Ready:
        status = "Preview";
        opacity = 1;
        break;
    case LiveMath::State::Earlier:
        // An earlier picture has two readings: with `pending` set, a newer one is on its way;
        // without it, the edit is reported as invalid and no download notice can appear.
        status = live->pending ? pending_text("Updating preview\u2026") : "Preview (edit invalid)";
        break;
    case LiveMath::State::Waiting:
        status =
            live->pending ? pending_text("Typesetting preview\u2026") : "Waiting for valid equation\u2026";
        break;
    case LiveMath::State::Failed: status = live->message; break;
    }
    const auto& colors = tamsi::theme().colors;
    Div column = v_flex()
                     .w_full()
                     .mt(0.25_rem)
                     .px(1_rem)
                     .py(0.75_rem)
                     .rounded(0.375_rem)
                     .border()
                     .border_color(colors.border)
                     .bg(colors.muted_background.opacity(0.35f))
                     .items_center()
                     .gap(0.5_rem)
                     .child(div().w_full().text_xs().text_color(colors.muted_foreground).child(status));
    // `Waiting` shows its status alone, even if a picture is set. The other states still need the
    // null test below, and without a picture they too show just the status line.
    const bool shows_picture = live->state != LiveMath::State::Waiting;
    if (shows_picture && live->picture) {
        column.child(img(live->picture->image)
                         .w(px(live->picture->size.width))
                         .h(px(live->picture->size.height))
                         .opacity(opacity));
    }
    return std::move(column).into_element();
}

Element render_banner(const text::MarkdownNode& node, Context&) {
    const std::string* message = node.data<std::string>();
    if (!message)
        return div().into_element();
    const auto& colors = tamsi::theme().colors;
    return div()
        .w_full()
        .mb(0.25_rem)
        .px(0.75_rem)
        .py(0.25_rem)
        .rounded(0.375_rem)
        .border()
        .border_color(colors.warning_background.opacity(0.5f))
        .bg(colors.warning_background.opacity(0.12f))
        .text_xs()
        .text_color(colors.muted_foreground)
        .child(*message)
        .into_element();
}

Element render_callout_title(const text::MarkdownNode& node, Context&) {
    const CalloutTitle* title = node.data<CalloutTitle>();
    if (!title)
        return div().into_element();
    const auto& colors = tamsi::theme().colors;
    Div line = div()
                   .w_full()
                   .font_weight(FontWeight::Semibold)
                   .text_color(title->stale ? colors.muted_foreground : colors.foreground)
                   .child(title->text);
    // Changes `line` in place, which is why the chain above stops short of `into_element`.
    if (title->italic)
        line.italic();
    return std::move(line).into_element();
}

// Each call makes a new object. The kinds used here must match those given to the nodes, since a
// renderer is registered by kind while its data is checked only when it runs.
text::SharedExtensions extensions() {
    auto result = std::make_shared<text::MarkdownExtensions>();
    result->plugin(std::make_shared<const AtomPlugin>());
    result->push_block_renderer(preview_kind, render_math_preview);
    result->push_block_renderer(banner_kind, render_banner);
    result->push_block_renderer(callout_title_kind, render_callout_title);
    return result;
}

}  // namespace quorbin::application::visual::rows
