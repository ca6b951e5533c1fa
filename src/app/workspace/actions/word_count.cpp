/*
 * Counts the words of the main document and shows the result in a dialog. `show_word_count` takes
 * what it needs from the workspace first, then counts in a background job, so the job never
 * touches the workspace. A task waits for that job and opens the dialog if the window is still
 * there. The open file is counted from its editor text, and the other files from disk.
 */
#include "latex/prose/word_count.h"

#include "app/workspace/actions/handlers.h"
#include "app/workspace/workspace.h"
#include "core/project/project.h"
#include "core/text_file.h"
#include "support/numbers.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/dialog/dialog.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::application::handlers {

using namespace tamsi;
namespace word_count = latex::word_count;

namespace {

/// The open file's text as it is in the editor, saved or not.
struct Overlay {
    // Compared exactly with the paths the counter asks for; a different spelling of the same file
    // would be read from disk.
    std::string path;
    Rope text;
};

word_count::WordCount count(const std::string& main, const std::optional<Overlay>& overlay,
                            const std::shared_ptr<const core::Project>& project, std::stop_token stop) {
    // The counter gets at files only through this reader. It captures by reference, which holds
    // because the count finishes before this function returns.
    const latex::FileReader reader = [&](std::string_view path) -> Result<std::string> {
        if (overlay && overlay->path == path)
            return overlay->text.to_string();
        // A path that does not resolve, or a file that cannot be read, goes back to the counter as
        // an error result.
        const Path file = TRY(project->resolve(path));
        return TRY(core::text_file::read(file)).text;
    };
    return word_count::count(main, reader, stop);
}

Element row(std::string_view label, std::uint64_t value) {
    return h_flex()
        .justify_between()
        .gap(1_rem)
        .py(0.25_rem)
        .border_b()
        .border_color(theme().colors.border.opacity(0.6f))
        .child(div().text_sm().truncate().child(std::string(label)))
        .child(div().flex_none().text_sm().child(format_thousands(value)));
}

void open_dialog_with(word_count::WordCount counts, Context& context) {
    // The dialog's builder owns the counts, since it can run after this function has returned.
    open_dialog(context, [counts = std::move(counts)](Dialog& dialog, Context&) {
        Div rows = v_flex()
                       .child(row("Words in the text", counts.body.words))
                       .child(row("Characters", counts.body.characters))
                       .child(row("Headings", counts.headings))
                       .child(row("Words in captions", counts.captions.words))
                       .child(row("Words in notes", counts.notes.words))
                       .child(row("Inline formulas", counts.inline_formulas))
                       .child(row("Displayed formulas", counts.display_formulas));
        // With a single file the list would only repeat the total above it.
        if (counts.files.size() > 1) {
            rows.child(div()
                           .mt(1_rem)
                           .mb(0.25_rem)
                           .text_xs()
                           .text_color(theme().colors.muted_foreground)
                           .child("WORDS BY FILE"));
            for (const word_count::FileCount& file : counts.files)
                rows.child(row(file.name, file.body.words));
        }
        dialog.title("Word count").width(420).child(std::move(rows));
    });
}

}  // namespace

void show_word_count(Workspace& workspace, Context& context) {
    // A copy of the path, so a later change of main document does not affect a count under way.
    const std::optional<SharedString> main = *workspace.main_document;
    if (!main)
        return push_notification(context, "Choose a main document to count words.");
    // Stays empty when no text document is open; then every file comes from disk.
    std::optional<Overlay> overlay;
    if (const Document* text = workspace.text_document())
        overlay = Overlay{std::string(text->path), workspace.source->text()};
    auto job =
        in_background([main = std::string(*main), overlay = std::move(overlay), project = workspace.project](
                          std::stop_token stop) { return count(main, overlay, project, stop); });
    // The task keeps a handle rather than the context itself, because the window may close during
    // the count. In that case `get` yields null and the counts are dropped.
    spawn([job = std::move(job), window = context.handle()]() mutable -> Task<> {
        word_count::WordCount counts = co_await std::move(job);
        if (Context* context = window.get())
            open_dialog_with(std::move(counts), *context);
    }).detach();
}

}  // namespace quorbin::application::handlers
