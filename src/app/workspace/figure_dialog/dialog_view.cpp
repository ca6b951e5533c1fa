/*
 * Draws the figure dialog from its current state at each render and changes none of that state
 * itself. Clicks, drops and the confirm action go to the dialog's own methods, and what those
 * change shows at the next render. The image list is filtered at the same moment, by whatever the
 * search field then holds. Choosing an image brings up the preview row and enables the button that
 * writes the figure.
 */
#include "app/common/dialogs.h"
#include "app/common/muted_text.h"
#include "app/workspace/figure_dialog/dialog_state.h"
#include "app/workspace/figure_dialog/figure_dialog.h"
#include "platform/element/image_element.h"
#include "platform/ui.h"
#include "support/ascii.h"
#include "support/strings.h"
#include "tamsi/base/actions.h"
#include "tamsi/component/controls/button.h"
#include "tamsi/component/input/input.h"
#include "tamsi/component/theme/theme.h"

#include <array>
#include <utility>

namespace quorbin::application::figure_dialog {

namespace {

using tamsi::theme;

constexpr Length list_height = 120_px;
// Upper bounds, not a fixed size: the picture keeps its proportions within them. One of 1200 by
// 600 pixels shrinks to 120 by 60, held by the width.
constexpr Length thumbnail_width = 120_px;
constexpr Length thumbnail_height = 64_px;
constexpr Length width_field = 80_px;
constexpr float chosen_tint = 0.18f;
constexpr float hover_tint = 0.08f;
constexpr float drop_tint = 0.3f;

// Each label doubles as its button's element id, so two presets must not share one. The fractions
// have to stay within what width_of accepts, 0.05 to 1, or submitting after a click could be
// refused.
constexpr std::array<std::pair<std::string_view, float>, 4> presets{{
    {"¼", 0.25f},
    {"½", 0.5f},
    {"¾", 0.75f},
    {"Full", 1.0f},
}};

Element heading(SharedString text) {
    return div().text_sm().font_weight(FontWeight::Medium).child(std::move(text));
}

/// A picture that we can show small: not a PDF or EPS, which TeX takes but we do not draw here.
bool has_thumbnail(const Path& path) {
    // Lowered first, so that "Plot.PNG" counts too. The extension is compared with its dot.
    const std::string extension = ascii::to_lower(path.extension().native());
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

}  // namespace

Element FigureDialog::image_rows(Context& context) const {
    Div list = div()
                   .id("figure-images")
                   .p(0.25_rem)
                   .rounded(px(theme().radius))
                   .border()
                   .border_color(theme().colors.border)
                   .h(list_height)
                   .overflow_y_scroll();
    // Asks about the whole list, not the filtered one: a search that matches nothing leaves the
    // box empty instead of claiming that the project has no images.
    if (places_.images.empty())
        return std::move(list).child(
            muted_text("No images in the project yet. Upload, paste or drop one.").p(0.5_rem));
    const auto highlight = theme().colors.accent_background;
    const std::vector<std::string> shown = image_list();
    for (size_t index = 0; index < shown.size(); ++index) {
        const std::string& name = shown[index];
        // The click comes after this function has returned and `shown` is gone, so the listener
        // holds its own copy of the name. The labels in use are collected at the click, not at
        // drawing.
        Div row = div()
                      .id(ElementId("figure-image", index))
                      .py(0.25_rem)
                      .px(0.5_rem)
                      .rounded(px(theme().radius))
                      .text_sm()
                      .child(one_line(name))
                      .on_click(context.listener(
                          this, [name](FigureDialog& self) { self.choose(name, self.taken_labels()); }));
        if (image_ == name)
            row.bg(highlight.opacity(chosen_tint));
        else
            row.hover(Style().bg(highlight.opacity(hover_tint)));
        list.child(std::move(row));
    }
    return std::move(list);
}

// Needs a chosen image, since `image_` is read without a check; render calls it only then. The
// picture is left out when there is no resolved path, or one such as a PDF, and the name stands
// alone.
Element FigureDialog::preview_row() const {
    Div row = h_flex().flex_row_dir().gap(0.75_rem);
    if (preview_ && has_thumbnail(*preview_))
        row.child(img(ImageSource::file(*preview_))
                      .object_fit(ObjectFit::Contain)
                      .max_w(thumbnail_width)
                      .max_h(thumbnail_height));
    return std::move(row).child(div().text_sm().child(SharedString("Image: " + *image_)));
}

Element FigureDialog::render(Context& context) {
    // The confirm action runs submit whether or not the button below is enabled, so submit has to
    // check for an image itself.
    Div root =
        v_flex()
            .id("figure-dialog")
            .gap(0.75_rem)
            .track_focus(focus_)
            .on_action<tamsi::base::Confirm>(context.listener(this, &FigureDialog::submit))
            .drag_over<ExternalPaths>(Style().bg(theme().colors.drop_target_background.opacity(drop_tint)))
            .on_drop<ExternalPaths>(
                context.listener(this, [](FigureDialog& self, const ExternalPaths& dropped,
                                          Context& context) { self.drop_paths(dropped.paths, context); }))
            .child(heading("Image"))
            .child(
                h_flex()
                    .flex_row_dir()
                    .gap(0.5_rem)
                    .child(div().flex_1().child(tamsi::Input(search_).accessibility_label("Search images")))
                    .child(tamsi::Button("figure-upload")
                               .label("Upload…")
                               .on_click(context.listener(this, &FigureDialog::upload)))
                    .child(tamsi::Button("figure-paste")
                               .label("Paste")
                               .on_click(context.listener(this, &FigureDialog::paste))))
            .child(image_rows(context));
    if (image_)
        root.child(preview_row());
    Div widths =
        h_flex()
            .flex_row_dir()
            .gap(0.5_rem)
            .child(div().w(width_field).child(tamsi::Input(width_).accessibility_label("Width")))
            .child(div().text_sm().text_color(theme().colors.muted_foreground).child("of the line width"));
    for (const auto& [label, fraction] : presets)
        widths.child(tamsi::Button(label)
                         .label(SharedString(label))
                         .on_click(context.listener(
                             this, [fraction](FigureDialog& self) { self.set_width(fraction); })));
    return std::move(root)
        .child(muted_text(
            "Or drop an image on this dialog. Images from outside go in the project's image folder."))
        .child(heading("Width"))
        .child(std::move(widths))
        .child(heading("Caption"))
        .child(tamsi::Input(caption_).accessibility_label("Caption"))
        .child(heading("Label"))
        .child(tamsi::Input(label_).accessibility_label("Label"))
        .child(dialog_actions({.id = "figure",
                               .ok_label = target_ ? "Save" : "Insert",
                               .enabled = image_.has_value(),
                               .error = error_ ? std::optional<SharedString>(*error_) : std::nullopt},
                              context.listener(this, &FigureDialog::submit)));
}

}  // namespace quorbin::application::figure_dialog
