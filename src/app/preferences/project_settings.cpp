/*
 * Builds the dialog for one project's settings, together with a few preferences of this computer.
 * The form holds its own `ProjectForm` and draws the project's rows from it, while the preference
 * switches are drawn from the shared `Prefs`. A click on a project setting changes the form's
 * copy, asks for a redraw and then hands the change to the owner's callback. A click on a
 * preference goes through `Prefs::edit` instead. The spelling rows come later, once
 * `load_spelling` has run and found languages.
 */
#include "app/preferences/project_settings.h"

#include "app/common/dialogs.h"
#include "app/common/engine_choices.h"
#include "app/preferences/prefs.h"
#include "app/tex_manager/tex_manager.h"
#include "os/wording.h"
#include "tamsi/component/controls/button.h"
#include "tamsi/component/controls/switch.h"
#include "tamsi/component/list/select.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::application::project_settings {

using namespace tamsi;
using core::ProjectSettings;
using core::TeXEngine;

namespace {

constexpr float dialog_width = 600;
constexpr Length side_column = 240_px;
constexpr Length dictionary_height = 140_px;
/// What the dialog's frame, title and margins take of the window's height.
constexpr float dialog_chrome = 16 + 96;

Element section(SharedString title, SharedString note) {
    return v_flex()
        .pt(1_rem)
        .pb(0.25_rem)
        .child(div().text_sm().font_weight(FontWeight::Semibold).child(std::move(title)))
        .child(div().text_xs().text_color(theme().colors.muted_foreground).child(std::move(note)));
}

// The callbacks in `ProjectForm` may be empty, so each is tested before it is called. Without one,
// the form still shows the change.
class SettingsForm final : public View {
public:
    SettingsForm(ProjectForm project, Context& context)
        : project_(std::move(project)),
          engines_(engine_menu::engine_choices()),
          engine_select_(make_engine_select(context)),
          main_select_(make_entity<SelectState>(
              std::vector<SharedString>(project_.tex_files.begin(), project_.tex_files.end()),
              position_of(project_.tex_files, project_.main_document), context)) {
        // The engine is found by row, because the select holds only labels. This works as long as
        // `make_engine_select` adds one label for each engine, in the same order.
        keep(subscribe<SelectEvent>(engine_select_, [this](const SelectEvent& event) {
            const auto row = engine_select_->selected_index();
            if (event.value && row && *row < engines_.size())
                change([engine = engines_[*row].engine](ProjectSettings& settings) {
                    settings.engine = engine;
                });
        }));
        keep(subscribe<SelectEvent>(main_select_, [this](const SelectEvent& event) {
            // Here the label is the file name itself, so the chosen text can be stored as it is.
            if (event.value)
                change([main = std::string(*event.value)](ProjectSettings& settings) {
                    settings.main_document = main;
                });
        }));
        // Deferred, so the constructor does not load the spelling data itself. Until the load has
        // run, `spelling_` is unset and `render` leaves its rows out.
        defer_in(context.handle(), &SettingsForm::load_spelling);
    }

    Element render(Context& context) override {
        // One copy serves all the preference switches of this drawing. It is taken anew each time,
        // so a change made elsewhere shows at the next redraw.
        const Prefs prefs = Prefs::current();
        // In a window 800 high the form gets at most 720 - 112 = 608. In one 100 high the sum
        // would be 90 - 112 = -22, which the `max` turns into 0.
        const float viewport = context.viewport_size().height;
        Div form =
            v_flex()
                .id("project-settings")
                .max_h(px(std::max(0.9f * viewport - dialog_chrome, 0.0f)))
                .overflow_y_scroll()
                .child(section("This project", "Saved with the project, so they travel with it."))
                .child(form_row("Compiler", "Automatic picks one from the main document",
                                Select(engine_select_)))
                .child(form_row("Main document", "The file passed to the compiler", Select(main_select_)))
                .child(compile_switch("auto-compile", "Auto compile",
                                      "Recompile 2 seconds after you stop typing",
                                      &ProjectSettings::auto_compile, context))
                .child(compile_switch("draft", "Fast [draft] mode",
                                      "Images are replaced by placeholders (LaTeX engines)",
                                      &ProjectSettings::draft, context))
                .child(compile_switch(
                    "stop-on-first-error", "Stop on first error",
                    "Halt compilation at the first error instead of continuing through the document",
                    &ProjectSettings::stop_on_first_error, context));
        // The chain is broken off here and again below, because the rows that need `spelling_` are
        // added only when it is set, each at its place among the others.
        if (spelling_)
            form.child(form_row("Spell-check language", SharedString(os::wording::spelling_language_hint),
                                Select(spelling_->select)));
        form.child(section(SharedString(os::wording::on_this_computer),
                           "Kept in Quorbin's preferences here, not in the project."))
            .child(preference_switch("spellcheck", "Spell check",
                                     "Underline misspelled words in the text of the open file",
                                     &Prefs::spellcheck, prefs, context));
        if (spelling_)
            form.child(form_row("Dictionary", SharedString(os::wording::dictionary_hint),
                                render_dictionary(context)));
        return std::move(form)
            .child(preference_switch(
                "code-check", "Code check",
                "Mark unbalanced braces, unpaired environments and undefined references as you type",
                &Prefs::code_check, prefs, context))
            .child(
                preference_switch("zotero-cite", "Suggest Zotero items in \\cite",
                                  "Offer items from your Zotero library as you type a citation, and add the "
                                  "one you pick to the bibliography",
                                  &Prefs::zotero_cite, prefs, context))
            .child(form_row(
                "Allow shell escape",
                "Warning: lets the document run commands on this computer while it compiles. Turn it on only "
                "for projects you trust. Applies to this project only",
                Switch("shell-escape")
                    .checked(project_.shell_escape)
                    .on_click(context.listener(this, &SettingsForm::allow_shell_escape))))
            .child(form_row("TeX installation",
                            "See which TeX engines are installed and get one if none is. Tectonic downloads "
                            "packages itself. For TeX Live or MiKTeX, search and install them there",
                            Button("open-tex-manager")
                                .small()
                                .label("Manage TeX engines & packages…")
                                .on_click([](Context& context) {
                                    close_dialog(context);
                                    tex_manager::open(context);
                                })));
    }

private:
    // `codes` has no entry for "System default", which is row 0 of `select`, so row n stands for
    // `codes[n - 1]`. `learned` is the form's own list, which `unlearn` keeps up to date.
    struct SpellingChoices {
        std::vector<std::string> codes;
        std::vector<std::string> learned;
        Entity<SelectState> select;
    };

    static std::optional<std::size_t> position_of(const std::vector<std::string>& items,
                                                  const std::optional<std::string>& item) {
        // An unset `item` equals no string, so it gives no position, just as a name that is not in
        // the list does.
        const auto found = std::ranges::find(items, item);
        return found == items.end() ? std::nullopt : std::optional<std::size_t>(found - items.begin());
    }

    /// An engine that is stored but not installed here shows as "Automatic", and stays stored.
    Entity<SelectState> make_engine_select(Context& context) const {
        std::vector<SharedString> labels;
        // Row 0 stays selected when no engine matches. Building the list stores nothing: only a
        // choice by the user reaches `change`.
        std::size_t selected = 0;
        for (std::size_t row = 0; row < engines_.size(); ++row) {
            labels.emplace_back(engines_[row].label);
            if (engines_[row].engine == project_.settings.engine)
                selected = row;
        }
        return make_entity<SelectState>(std::move(labels), selected, context);
    }

    void load_spelling(Context& context) {
        // With no loader, a failed load or no languages, `spelling_` stays unset. Both the
        // language row and the dictionary row are then missing, even if words have been learned.
        if (!project_.spelling.load)
            return;
        auto spelling = project_.spelling.load();
        if (!spelling || spelling->languages.empty())
            return;
        SpellingChoices choices{.learned = std::move(spelling->learned)};
        std::vector<SharedString> names{"System default"};
        // Codes and names grow together, which keeps each name one row below the position of its
        // code.
        for (auto& language : spelling->languages) {
            choices.codes.push_back(std::move(language.code));
            names.emplace_back(language.name);
        }
        const auto position = position_of(choices.codes, spelling->language);
        // With the codes "de", "en" and "fr" and "en" stored, the position is 1 and the row 2. A
        // language that is unset or not on offer shows as row 0.
        choices.select = make_entity<SelectState>(std::move(names), position ? *position + 1 : 0, context);
        // The handler goes through `spelling_` and not `choices`, a local whose contents are moved
        // away below.
        keep(subscribe<SelectEvent>(choices.select, [this](const SelectEvent& event) {
            const auto row = spelling_->select->selected_index();
            if (!event.value || !row || !project_.spelling.set_language)
                return;
            // Undoes the shift by one: row 2 gives `codes[1]`. Row 0 passes no language at all,
            // which leaves the choice to the system.
            project_.spelling.set_language(*row == 0 ? std::nullopt
                                                     : std::optional(spelling_->codes.at(*row - 1)));
        }));
        // Set only when the choices are complete, since `render` takes a set `spelling_` to have a
        // usable `select`. The redraw then brings in the rows.
        spelling_ = std::move(choices);
        notify();
    }

    // Passes on the edit rather than the resulting settings, so the owner can apply it to its own.
    // An edit may thus run more than once and has to set a value, not toggle one.
    void change(const SettingsEdit& edit) {
        edit(project_.settings);
        notify();
        if (project_.update_settings)
            project_.update_settings(edit);
    }

    // The record is changed first, so that both the redraw and the owner's callback find the new
    // value in `Prefs::current`. `edit` has run by the time `Prefs::edit` returns, so it may refer
    // to the caller's locals.
    void store_preferences(FunctionRef<void(Prefs&)> edit) {
        Prefs::edit(edit);
        notify();
        if (project_.preferences_changed)
            project_.preferences_changed();
    }

    // The switch is drawn from `project_.shell_escape`, so that is set in either case. The
    // permission itself is recorded in one place: by the owner's callback if there is one, and
    // otherwise directly in the preferences under the project's folder.
    void allow_shell_escape(bool allowed) {
        project_.shell_escape = allowed;
        notify();
        if (project_.set_shell_escape)
            project_.set_shell_escape(allowed);
        else
            Prefs::edit([&](Prefs& prefs) { prefs.set_shell_escape(project_.folder, allowed); });
    }

    // `word` must not refer into `spelling_->learned`, from which it is erased here. The button
    // therefore passes a copy of its own.
    void unlearn(const std::string& word) {
        if (project_.spelling.unlearn)
            project_.spelling.unlearn(word);
        if (spelling_)
            std::erase(spelling_->learned, word);
        notify();
    }

    /// Absent counts as off; a change stores true or false, never absent again.
    Element compile_switch(ElementId id, SharedString label, SharedString description,
                           std::optional<bool> ProjectSettings::* field, Context& context) {
        // The pointer to a member lets one function serve every switch of this sort. Comparing
        // with `true` makes an unset value show as off.
        return form_row(std::move(label), std::move(description),
                        Switch(id)
                            .checked(project_.settings.*field == true)
                            .on_click(context.listener(this, [this, field](bool on) {
                                // Holds `field` and `on` by value, so the edit does not depend on
                                // this handler's locals when it is passed on.
                                change([field, on](ProjectSettings& settings) { settings.*field = on; });
                            })));
    }

    Element preference_switch(ElementId id, SharedString label, SharedString description, bool Prefs::* field,
                              const Prefs& prefs, Context& context) {
        return form_row(
            std::move(label), std::move(description),
            Switch(id).checked(prefs.*field).on_click(context.listener(this, [this, field](bool on) {
                // This `prefs` is the live record, not the copy of the same name that the switch
                // was drawn from.
                store_preferences([&](Prefs& prefs) { prefs.*field = on; });
            })));
    }

    // Needs `spelling_` to be set, which `render` checks before calling it.
    Element render_dictionary(Context& context) {
        const auto& words = spelling_->learned;
        if (words.empty())
            return div()
                .w(side_column)
                .text_sm()
                .text_color(theme().colors.muted_foreground)
                .child("Words you add with Learn Spelling appear here");
        Div list = v_flex().id("learned-words").w(side_column).max_h(dictionary_height).overflow_y_scroll();
        // The index makes each button's id distinct, but the click carries the word itself, since
        // positions shift once a word has been removed.
        for (std::size_t index = 0; index < words.size(); ++index) {
            list.child(h_flex()
                           .flex_row_dir()
                           .w_full()
                           .justify_between()
                           .gap(0.5_rem)
                           .child(div().text_sm().min_w(0_px).truncate().child(words[index]))
                           .child(Button(ElementId("unlearn", index))
                                      .small()
                                      .label("Unlearn")
                                      .on_click(context.listener(
                                          this, [this, word = words[index]] { unlearn(word); }))));
        }
        return list;
    }

    // Members are initialised in the order declared here: both selects are built from `project_`,
    // and the engine select from `engines_` too, so those two have to stay ahead of them.
    ProjectForm project_;
    std::vector<engine_menu::EngineChoice> engines_;
    Entity<SelectState> engine_select_;
    Entity<SelectState> main_select_;
    std::optional<SpellingChoices> spelling_;
};

}  // namespace

void open(Context& context, ProjectForm project) {
    // Made once, outside the function that fills the dialog. That function only holds on to it, so
    // running it again shows the same form with its state.
    const auto form = make_entity<SettingsForm>(std::move(project), context);
    open_dialog(context, [form](Dialog& dialog, Context&) {
        dialog.title("Project settings").width(dialog_width).child(form);
    });
}

}  // namespace quorbin::application::project_settings
