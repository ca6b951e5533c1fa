/*
 * Asks for a template and a name in a dialog, and hands the accepted pair to the caller. The form
 * entity holds both values while the dialog is up; confirming reads them through `choice`, which
 * either yields a checked result or an error to show. Creating the project is left to the
 * `accepted` handler.
 */
#include "app/dashboard/new_project.h"

#include "app/dashboard/pieces.h"
#include "app/dashboard/sketch.h"
#include "core/projects/listing.h"
#include "platform/window/context.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/component/input/input.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::application::dashboard {

using namespace tamsi;

namespace {

class NewProjectForm final : public View {
public:
    // `template_index` must be a valid index into `core::templates::all()`, since `choice` uses it
    // without a check.
    NewProjectForm(std::size_t template_index, Context& context)
        : name_field_(base::input::make_input(
              context, {.placeholder = "Project name", .default_value = "Untitled paper"})),
          template_(template_index) {}

    void select_name() {
        name_field_.update([](InputBaseState& field) {
            field.focus();
            select_all(field);
        });
    }

    // A name that fails the check returns its error from here, before a choice is made. The name
    // passed on is the one the check returns, not the raw text of the field.
    Result<NewProjectChoice> choice() const {
        return NewProjectChoice{TRY(core::projects::check_folder_name(name_field_->value())),
                                core::templates::all()[template_]};
    }

    Element render(Context& context) override {
        Div templates = v_flex().gap(0.25_rem);
        for (const Sketch& sketch : sketches())
            templates.child(render_template(sketch, context));
        return v_flex()
            .gap(0.75_rem)
            .child(std::move(templates))
            .child(v_flex()
                       .gap(0.25_rem)
                       .child(div().text_sm().child("Project name"))
                       .child(Input(name_field_)));
    }

private:
    Element render_template(const Sketch& sketch, Context& context) {
        // The index comes from the sketch, not from its place in the list, so the sketches may be
        // shown in an order of their own.
        const std::size_t index = sketch.template_index;
        const auto& entry = core::templates::all()[index];
        const Style lit = Style().bg(theme().colors.accent_background);
        auto choose = [this, index] {
            template_ = index;
            notify();
        };
        return h_flex()
            .flex_row_dir()
            .id({"template", index})
            .role(Role::RadioButton)
            .aria_label(entry.name)
            .aria_selected(index == template_)
            .gap(0.75_rem)
            .p(0.25_rem)
            .rounded(theme().radius)
            .hover(lit)
            .refine_style(index == template_ ? lit : Style())
            // The name keeps the focus.
            .on_mouse_down(MouseButton::Left, [](Context& context) { context.prevent_default(); })
            .on_click(context.listener(this, choose))
            .child(h_flex().flex_row_dir().w(52_px).flex_none().justify_center().child(
                sketch.thumbnail_scaled(0.4f)))
            .child(name_and_note(entry.name, entry.description));
    }

    Entity<InputBaseState> name_field_;
    // The chosen template, of which there is one at a time: a click replaces it, and the redraw
    // moves the highlight.
    std::size_t template_;
};

}  // namespace

void ask_new_project(std::size_t template_index, Context& context, Handler<NewProjectChoice> accepted) {
    const auto form = make_entity<NewProjectForm>(template_index, context);
    // Holds the form by value, so the entity lasts as long as the dialog's handler. The returned
    // flag tells the dialog whether the input was accepted; an invalid name gives a notification
    // and false.
    auto confirm = [=](Context& context) {
        const auto choice = form->choice();
        choice ? accepted(*choice, context) : push_notification(context, choice.error().chain());
        return choice.has_value();
    };
    open_alert_dialog(context, [=](AlertDialog& dialog, Context&) {
        dialog.title("New project")
            .width(560)
            .ok_text("Choose location…")
            .show_cancel()
            .on_ok(confirm)
            .child(form);
    });
    // Done once the dialog has been opened, so that the field gets the focus with the suggested
    // name selected, and typing replaces it.
    form.update(&NewProjectForm::select_name);
}

}  // namespace quorbin::application::dashboard
