/*
 * Draws the install row of one card from the state of its job. The code keeps no state of its own:
 * the install, cancel and recompile buttons call the handlers they were given, and progress shows
 * once the row is rendered again with a changed job. Only the copy button acts by itself.
 */
#include "app/workspace/install/install_row.h"

#include "core/toolchain/install_jobs.h"
#include "os/wording.h"
#include "platform/ui.h"
#include "tamsi/component/controls/button.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::application::install {

using namespace tamsi;
using core::tex_install::InstallState;

namespace {

// Serves three cases under different labels: no job yet, a failed one and a cancelled one. It is
// disabled while any install runs, and the index in its id keeps the buttons of several cards
// apart.
Element install_button(size_t index, std::string_view label, bool busy, const InstallActions& actions) {
    return Button({"install-package", index})
        .small()
        .outline()
        .label(std::string(label))
        .disabled(busy)
        .on_click([install = actions.install](Context& context) { install(context); });
}

/// Wraps rather than run past the card: a package manager's answer can be long.
Element note(std::string text, std::optional<Hsla> color = std::nullopt) {
    // A flex item doesn't shrink below its content's width by default; the zero minimum lets the
    // text wrap instead.
    Div line = div().min_w(0_px).shrink().text_xs().child(text);
    if (color)
        line.text_color(*color);
    return line;
}

// Shows the command for the user to run, with a button to copy it and none to install.
Element admin_rows(size_t index, const std::string& command) {
    return v_flex()
        .gap(0.125_rem)
        .child(note(std::string(os::wording::needs_administrator)))
        .child(h_flex()
                   .flex_row_dir()
                   .gap(0.5_rem)
                   .child(div()
                              .text_xs()
                              .font_family(theme().mono_font_family)
                              .px(0.375_rem)
                              .border(1_px)
                              .border_color(theme().colors.border)
                              .rounded(theme().radius)
                              .child(command))
                   .child(Button({"copy-install-command", index})
                              .small()
                              .outline()
                              .label("Copy command")
                              .on_click([command](Context& context) {
                                  // The listener holds its own copy of the command, as the job may
                                  // be gone by the time of the click.
                                  app().write_clipboard(ClipboardItem::from_text(command));
                                  push_notification(context, std::string(os::wording::command_copied));
                              })));
}

}  // namespace

Element render_install_row(size_t index, const InstallState* job, bool busy, const InstallActions& actions) {
    Div row = h_flex().flex_row_dir().gap(0.5_rem);
    // No job means that nothing was tried for this file yet, so there is no note beside the
    // button.
    if (!job)
        return std::move(row.child(install_button(index, "Install package", busy, actions)));
    // The text of a job depends on its kind: progress while running, what was installed, the
    // command for an administrator, or the reason for a failure.
    switch (job->kind) {
    // Cancel ignores busy, since this job is itself the install that runs.
    case InstallState::Running:
        return std::move(
            row.child(Button({"cancel-install", index})
                          .small()
                          .outline()
                          .label("Cancel")
                          .on_click([cancel = actions.cancel](Context& context) { cancel(context); }))
                .child(note(job->text, theme().colors.muted_foreground)));
    // A text of "booktabs" gives "Installed booktabs.", beside a button that compiles again.
    case InstallState::Installed:
        return std::move(
            row.child(
                   Button({"recompile-after-install", index})
                       .small()
                       .primary()
                       .label("Recompile")
                       .on_click([recompile = actions.recompile](Context& context) { recompile(context); }))
                .child(note(fmt::format("Installed {}.", job->text), theme().colors.success_background)));
    // Returns a layout of its own and leaves the row unused.
    case InstallState::NeedsAdmin: return admin_rows(index, job->text);
    case InstallState::Failed:
        return std::move(
            row.child(install_button(index, "Try again", busy, actions))
                .child(note(fmt::format("Install failed: {}", job->text), theme().colors.danger_background)));
    // Leaves the switch for the return below, which offers the install again.
    case InstallState::Cancelled: break;
    }
    return std::move(
        row.child(install_button(index, "Install package", busy, actions)).child(note("Install cancelled.")));
}

}  // namespace quorbin::application::install
