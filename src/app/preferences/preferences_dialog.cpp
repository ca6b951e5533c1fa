/*
 * Builds the settings dialog, in which a choice takes effect without a step to confirm it. The
 * selects raise a SelectEvent, whose handler stores and applies the choice through the appearance
 * functions. The appearance row also follows changes made elsewhere, by way of the theme observer,
 * while the items of the other rows are read once, as the form is made. A new font size is offered
 * to the project first and goes to Prefs if no project takes it.
 */
#include "app/preferences/preferences_dialog.h"

#include "app/common/dialogs.h"
#include "app/preferences/appearance.h"
#include "app/preferences/bundled_themes.h"
#include "os/wording.h"
#include "platform/entity/global.h"
#include "tamsi/component/controls/button.h"
#include "tamsi/component/list/select.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::application::preferences {

using namespace tamsi;

namespace {

/// At the first item, if `current` is none of them.
Entity<SelectState> choice(const std::vector<std::string>& items, const std::optional<std::string>& current,
                           Context& context) {
    // An empty `current` equals no item and so gives row 0. The theme and font lists begin with
    // their default, so an unset preference shows the default.
    const auto found = std::ranges::find(items, current);
    const auto row = static_cast<std::size_t>(found == items.end() ? 0 : found - items.begin());
    return make_entity<SelectState>(std::vector<SharedString>(items.begin(), items.end()), row, context);
}

class PreferencesForm final : public View {
public:
    // The mode's items must stand in the order of ThemeChoice's values, since rows and values are
    // cast into each other. That select starts at row 0 until show_stored_mode, called first in
    // the body, moves it to the stored mode.
    PreferencesForm(const Prefs& prefs, FontSizeTaker project, Context& context)
        : mode_select_(choice({"System", "Light", "Dark"}, std::nullopt, context)),
          light_select_(
              choice(appearance::theme_names(ThemeMode::Light), prefs.appearance.light_theme, context)),
          dark_select_(
              choice(appearance::theme_names(ThemeMode::Dark), prefs.appearance.dark_theme, context)),
          font_select_(choice(appearance::font_names(), prefs.appearance.font_family, context)),
          project_(std::move(project)),
          editor_font_size_(prefs.view.font_size) {
        show_stored_mode();
        // Keeps the row right when the mode is changed outside this form, as by toggle_mode.
        keep(observe_global<Theme>(callback(&PreferencesForm::show_stored_mode)));
        keep(subscribe<SelectEvent>(mode_select_, [this](const SelectEvent& event) {
            if (const auto row = mode_select_->selected_index(); event.value && row)
                appearance::set_mode(static_cast<ThemeChoice>(*row));
        }));
        store_choices(light_select_, &Appearance::light_theme);
        store_choices(dark_select_, &Appearance::dark_theme);
        // The default font is not stored, so that another default is followed.
        store_choices(font_select_, &Appearance::font_family, appearance::effective_font(std::nullopt));
    }

    Element render(Context& context) override {
        return v_flex()
            .child(form_row("Appearance", SharedString(os::wording::appearance_hint), Select(mode_select_)))
            .child(form_row("Light theme", "Used when the appearance is light", Select(light_select_)))
            .child(form_row("Dark theme", "Used when the appearance is dark", Select(dark_select_)))
            .child(form_row("Editor font", "Monospace fonts installed here", Select(font_select_)))
            .child(form_row("Editor font size", SharedString(os::wording::font_size_hint),
                            render_stepper(context)));
    }

private:
    void show_stored_mode() {
        mode_select_.update(&SelectState::set_selected_index,
                            std::to_underlying(Prefs::current().theme_mode));
    }

    // `field` says which member of Appearance the select writes. A choice equal to `implied` is
    // stored as no preference; without `implied`, even the name of a default theme is stored.
    void store_choices(const Entity<SelectState>& select, std::optional<std::string> Appearance::* field,
                       std::optional<std::string> implied = {}) {
        // The handler outlives this call, so it captures `field` and `implied` by copy.
        keep(subscribe<SelectEvent>(select, [=](const SelectEvent& event) {
            if (!event.value)
                return;
            const std::string text(*event.value);
            appearance::change([&](Appearance& stored) {
                // If the default font is Menlo, choosing Menlo clears the field and choosing Hack
                // stores "Hack". An empty `implied` equals no text.
                stored.*field = text == implied ? std::nullopt : std::optional(text);
            });
        }));
    }

    void resize(float size, Context& window) {
        editor_font_size_ = ViewPrefs::valid_font_size(size);
        // Prefs is written here only if there is no project or it returns false because it has
        // closed; otherwise storing the size is left to the project.
        if (!project_ || !project_(editor_font_size_, window))
            Prefs::edit([&](Prefs& prefs) { prefs.view.font_size = editor_font_size_; });
        notify();
    }

    Element render_stepper(Context& context) {
        auto step = [&](ElementId id, IconName icon, float by) {
            // A button is disabled if its step would land on a size that valid_font_size alters.
            // At 12, the minus button tests 11. The click adds `by` to the size of that moment,
            // not to the one tested here.
            const float size = editor_font_size_ + by;
            return Button(id)
                .icon(Icon(icon))
                .disabled(ViewPrefs::valid_font_size(size) != size)
                .on_click(context.listener(
                    this, [this, by](Context& window) { resize(editor_font_size_ + by, window); }));
        };
        return h_flex()
            .flex_row_dir()
            .gap(0.5_rem)
            .child(step("font-smaller", IconName::Minus, -1))
            .child(div().w(56_px).text_center().text_sm().child(fmt::format("{} pt", editor_font_size_)))
            .child(step("font-bigger", IconName::Plus, 1));
    }

    Entity<SelectState> mode_select_;
    Entity<SelectState> light_select_;
    Entity<SelectState> dark_select_;
    Entity<SelectState> font_select_;
    // May be empty, which resize checks before calling it.
    FontSizeTaker project_;
    // The size on show, from which the next step is taken.
    float editor_font_size_;
};

}  // namespace

void open(Context& context, FontSizeTaker project) {
    // Made once, outside the builder, so that each run of the builder adds the same form, with its
    // selections and subscriptions.
    const auto form = make_entity<PreferencesForm>(Prefs::current(), std::move(project), context);
    open_dialog(context,
                [form](Dialog& dialog, Context&) { dialog.title("Settings").width(600).child(form); });
}

}  // namespace quorbin::application::preferences
