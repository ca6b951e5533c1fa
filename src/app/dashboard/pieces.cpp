/*
 * Builds the parts the dashboard shows around its project list: the template cards and folder
 * panel for an empty list, the banner for a missing TeX engine, and the short form of a path. The
 * local helpers make the boxes, and the functions below them fill these with text, colours and
 * buttons. Nothing here keeps state: a click goes to the handler passed in, or, for a link, to the
 * desktop.
 */
#include "app/dashboard/pieces.h"

#include "app/dashboard/sketch.h"
#include "core/projects/templates.h"
#include "os/files.h"
#include "os/wording.h"
#include "platform/window/app.h"
#include "support/log.h"
#include "tamsi/component/controls/button.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::application::dashboard {

using namespace tamsi;

namespace {

// Sets both the step from row to row and the number of slots in a row, so that the two can't drift
// apart.
constexpr std::size_t cards_per_row = 3;

// The box of a card, and by itself the filler of a short last row. Sharing padding, border and
// growth keeps the cards of that row as wide as those above; the zero minimum width lets long text
// wrap or shrink instead of widening one column.
Div card_slot() {
    return v_flex().flex_1().min_w(0_px).p(0.5_rem).border();
}

// The handler gets the index into `core::templates::all()`, not the place among the sketches: a
// click on the third card passes 5. The click's closure holds its own copy of `choose`, as the
// reference ends with this call. `flex_none` on the text takes back the growth that
// `name_and_note` asks for, which in this column would stretch its height.
Element card_view(const Sketch& sketch, const Handler<std::size_t>& choose) {
    const ThemeColor& colors = theme().colors;
    const std::size_t index = sketch.template_index;
    const auto& entry = core::templates::all()[index];
    return card_slot()
        .id({"template-card", index})
        .role(Role::Button)
        .aria_label(entry.name)
        .gap(0.5_rem)
        .rounded(theme().radius_lg)
        .border_color(colors.border)
        .cursor_pointer()
        .hover(Style().bg(colors.accent_background))
        .on_click([=](Context& context) { choose(index, context); })
        .child(h_flex()
                   .flex_row_dir()
                   .h(112_px)
                   .flex_none()
                   .justify_center()
                   .rounded(theme().radius)
                   .bg(colors.muted_background)
                   .child(sketch.thumbnail_scaled(1)))
        .child(name_and_note(entry.name, entry.description).flex_none().gap(0.125_rem).px(0.25_rem));
}

Div section(std::string_view label) {
    return v_flex().gap(0.75_rem).child(div()
                                            .text_xs()
                                            .font_weight(FontWeight::Semibold)
                                            .text_color(theme().colors.muted_foreground)
                                            .child(label));
}

// The border has no colour yet: a caller sets it, then adds its content, which lands to the right
// of the icon.
Div panel(IconName icon, Hsla icon_color) {
    return h_flex()
        .flex_row_dir()
        .flex_none()
        .gap(0.75_rem)
        .p(0.75_rem)
        .rounded(theme().radius_lg)
        .border()
        .child(Icon(icon).flex_none().text_color(icon_color));
}

// The closure keeps `url` as a view, so its characters must outlive the button. If the address
// can't be opened, the failure goes to the log and not to the window.
Button link_button(ElementId id, std::string_view label, std::string_view url) {
    return Button(id).small().outline().label(SharedString(label)).on_click([url] {
        log::if_failed(app().desktop().open_url(std::string(url)));
    });
}

}  // namespace

Div name_and_note(std::string_view name, std::string_view note) {
    return v_flex()
        .flex_1()
        .min_w(0_px)
        .child(div().text_sm().font_weight(FontWeight::Medium).child(name))
        .child(div().text_xs().text_color(theme().colors.muted_foreground).child(note));
}

Element render_empty(const Handler<std::size_t>& choose_template, Handler<> open_folder) {
    const ThemeColor& colors = theme().colors;
    Div templates = section("Start from a template");
    // With eight sketches the rows begin at 0, 3 and 6, and the last holds cards 6 and 7 and one
    // bare slot.
    for (std::size_t first = 0; first < sketches().size(); first += cards_per_row) {
        Div row = div().flex_row_dir().gap(0.75_rem);
        for (std::size_t index = first; index < first + cards_per_row; ++index)
            row.child(index < sketches().size() ? card_view(sketches()[index], choose_template)
                                                : card_slot());
        templates.child(std::move(row));
    }
    Div existing =
        panel(IconName::FolderOpen, colors.muted_foreground)
            .border_color(colors.border)
            .child(name_and_note("Open a LaTeX folder", "Pick the folder that holds your main .tex file."))
            .child(Button("empty-open-folder")
                       .small()
                       .outline()
                       .label("Open folder…")
                       .on_click([open_folder](Context& context) { open_folder(context); }));
    return v_flex()
        .gap(1.5_rem)
        .pt(0.5_rem)
        .pb(1_rem)
        .child(div()
                   .text_sm()
                   .text_color(colors.muted_foreground)
                   .child("A project is a folder with a main .tex file. Start from a template, or open a "
                          "folder you already have."))
        .child(std::move(templates))
        .child(section("Already have a project?").child(std::move(existing)));
}

Element tex_banner(Handler<> open_tex_setup) {
    namespace wording = os::wording;
    // One colour serves the banner in three strengths: full for the icon, half for the border, a
    // tenth for the background.
    const Hsla accent = theme().colors.warning_background;
    Div buttons =
        h_flex()
            .flex_row_dir()
            .gap(0.5_rem)
            .pt(0.5_rem)
            .child(link_button("tex-banner-tectonic", "Get Tectonic", wording::tectonic_url))
            .child(link_button("tex-banner-mactex", wording::get_distribution, wording::distribution_url))
            .child(Button("tex-banner-setup")
                       .small()
                       .primary()
                       .flex_none()
                       .label("TeX Engines & Packages…")
                       .on_click([open_tex_setup](Context& context) { open_tex_setup(context); }));
    // The buttons go into the text's column, so they stand under the note and not beside it.
    return panel(IconName::CircleAlert, accent)
        .border_color(accent.opacity(0.5f))
        .bg(accent.opacity(0.1f))
        .child(name_and_note("No TeX engine found", wording::no_engine_banner).child(std::move(buttons)));
}

// With `home` at /home/me, /home/me/tex/thesis gives "~/tex/thesis", and `home` itself gives "~".
std::string tilde_path(const Path& path, const std::optional<Path>& home) {
    auto rest = home ? os::strip_prefix(path, *home) : std::nullopt;
    // The folder is resolved just when the plain comparison fails. If /home/me links to /data/me,
    // the path /data/me/thesis matches on this second try. Should resolving fail, the unresolved
    // folder is compared again and the path stays whole.
    if (home && !rest)
        rest = os::strip_prefix(path, os::canonical(*home).value_or(*home));
    if (!rest)
        return os::display(path);
    return rest->empty() ? "~" : fmt::format("~/{}", *rest);
}

}  // namespace quorbin::application::dashboard
