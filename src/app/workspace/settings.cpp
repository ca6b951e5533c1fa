/*
 * Applies a change of the project's settings in memory and on screen at once, then writes it in
 * the background, one write after another. Until the write of the newest values ends, `settings`
 * holds them and the next change builds on them; afterwards it is emptied and the file counts
 * again. A new main document clears the PDF view and is announced by an event. Leave for shell
 * escape is kept in the preferences, under the project's root.
 */
#include "app/pdf_view/pdf_view.h"
#include "app/shell/engine_menu.h"
#include "app/shell/menus.h"
#include "app/workspace/compile/pipeline.h"
#include "app/workspace/workspace.h"
#include "core/project/project.h"
#include "platform/window/context.h"
#include "tamsi/component/window/window_ext.h"

#include <fmt/format.h>

namespace quorbin::application {

namespace {

/// What a settings write found: how it went, and the main document that the project settles on afterwards.
struct Written {
    Result<> outcome;
    std::optional<std::string> main_document;
};

}  // namespace

// False means that the settings could not be read and `change` never ran. True means that the
// change is in force, not that it is on disk: a failed write is told later by a notification.
bool Workspace::update_settings(FunctionRef<void(core::ProjectSettings&)> change, Context& window) {
    std::optional<core::ProjectSettings> value = settings;
    if (!value) {
        auto on_disk = project->load_settings();
        // A missing file just means defaults. Any other error stops here, since saving would
        // replace what the file holds with defaults and this one change.
        if (!on_disk && !on_disk.error().is_not_found()) {
            tamsi::push_notification(window,
                                     fmt::format("{} can't be read, so it was left as it is. Fix it by hand.",
                                                 core::settings_file));
            return false;
        }
        value = on_disk.value_or(core::ProjectSettings());
    }
    change(*value);
    compile::set_auto_compile(*this, value->auto_compile == true);
    engine_menu::show(value->engine);
    menus::show_auto_compile(compile::auto_compile(*this));
    // A change that clears the main document adopts nothing yet; the one the project settles on
    // comes with the end of the write.
    if (value->main_document)
        adopt_main_document(SharedString(*value->main_document));
    settings = value;
    notify();

    // Each write waits for the one before, so that the file ends with the last change.
    auto finish = callback_in(window.handle(), [](Workspace& workspace, const core::ProjectSettings& written,
                                                  const Written& result, Context& window) {
        // With change A and then B, the end of A's write finds B here and leaves it for B's own
        // write to settle. A failed write empties `settings` too.
        if (workspace.settings == written) {
            workspace.settings.reset();
            workspace.adopt_main_document(
                result.main_document ? std::optional(SharedString(*result.main_document)) : std::nullopt);
        }
        if (!result.outcome) {
            tamsi::push_notification(
                window, fmt::format("Couldn't save the setting: {}", result.outcome.error().chain()));
        }
    });
    // The new task takes the previous one along and awaits it, so assigning over `settings_task_`
    // does not drop a write still under way.
    settings_task_ = spawn([previous = std::move(settings_task_), value = *value, project = project,
                            finish]() mutable -> Task<> {
        co_await std::move(previous);
        const Written result = co_await in_blocking_pool([value, project] {
            Result<> outcome = project->save_settings(value);
            return Written{std::move(outcome), project->main_document()};
        });
        finish(value, result);
    });
    return true;
}

bool Workspace::adopt_main_document(std::optional<SharedString> path) {
    if (!main_document.set(std::move(path)))
        return false;
    pdf.update(&pdf_view::PdfView::clear);
    emit(MainDocumentChanged{});
    notify();
    return true;
}

void Workspace::set_main_document(SharedString path, Context& window) {
    // Copied first, because `update_settings` adopts the new document before it returns.
    const auto before = main_document.value();
    const bool applied = update_settings(
        [&](core::ProjectSettings& settings) { settings.main_document = path.str(); }, window);
    if (!applied)
        return;
    if (main_document.value() != before)
        compile::cancel_auto_compile(*this);
    tamsi::push_notification(window, fmt::format("{} is now the main document.", path));
}

void Workspace::set_shell_escape(bool allowed) {
    shell_escape = allowed;
    Prefs::edit([&](Prefs& prefs) { prefs.set_shell_escape(project->root(), allowed); });
    notify();
}

}  // namespace quorbin::application
