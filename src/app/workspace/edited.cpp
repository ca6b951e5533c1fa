#include "app/common/debounce.h"
#include "app/workspace/workspace.h"

namespace quorbin::application {

using namespace std::chrono_literals;

namespace {

/// Follow-ups wait for a pause in typing, each for its own time after the last edit.
constexpr Duration text_reread_delay = 200ms;
constexpr Duration autosave_delay = 600ms;

}  // namespace

void Workspace::edited() {
    TextDocument* open = text_document();
    if (!open)
        return;
    const bool was_dirty = std::exchange(open->dirty, true);
    if (edited_files.insert(open->path.str()).second || !was_dirty)
        notify();
    text_task = debounce::after(text_reread_delay, *this, &Workspace::read_open_text);
    autosave_task = debounce::after(autosave_delay, *this, [](Workspace& workspace) {
        const Result<> saved = workspace.save_now();
        TextDocument* open = workspace.text_document();
        if (saved || !open)
            return;
        const bool alerted = open->save_failed && open->save_failed->alerted;
        open->save_failed = SaveFailed{SharedString(saved.error().chain()), true};
        if (!alerted)
            workspace.alert(fmt::format("Autosave failed: {}", saved.error().message()));
    });
}

}  // namespace quorbin::application
