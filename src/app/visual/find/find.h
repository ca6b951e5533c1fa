#pragma once

#include "app/visual/find/screen.h"
#include "platform/element/element.h"
#include "platform/entity/entity.h"
#include "platform/entity/subscription.h"
#include "platform/task/task.h"
#include "platform/window/window_handle.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorbin {
class Context;
}
namespace quorbin::tamsi::base::input {
class InputBaseState;
}
namespace quorbin::application::visual::editor {
class VisualEditor;
}

// The visual editor's find and replace bar. It searches the text as shown and replaces through the source,
// leaving alone what a replacement would damage, and saying why.
namespace quorbin::application::visual::find {

/// A step or a replacement pressed while the shown text is built or put together on a worker.
struct Waiting {
    enum class Kind : std::uint8_t { Step, Replace, ReplaceAll };
    Kind kind = Kind::Step;
    bool backward = false;
    /// What `Find::asked` was when it was pressed, and the query then: one pressed before the query changed
    /// acts on the hits of its own query.
    std::uint64_t asked = 0;
    std::string query;
    bool match_case = false;
    /// Of a replacement, the replacement field's text when it was pressed.
    std::string replacement;
};

/// The bar's state: made when it first opens, then kept while the editor lives.
struct Find {
    ScreenSearch screen;
    /// The hit that the caret was last put on; emptied by every new search.
    std::optional<std::size_t> landed;
    std::vector<Subscription> subscriptions;
    Entity<tamsi::base::input::InputBaseState> query;
    Entity<tamsi::base::input::InputBaseState> replacement;
    bool open = false;
    bool replacing = false;
    bool match_case = false;
    /// Builds over the coming frames the shown text of the chunks that changed too much to build in one;
    /// until it ends the hits are those of before, the count reads "…" and none is painted.
    Task<> building;
    /// Puts the shown text together on a worker once its parts are built.
    Task<> assembling;
    bool pending = false;
    /// The selection that the opening of the bar seeds the query from, once the shown text is there.
    std::optional<Range> seed;
    /// Whether the query changed while the shown text was being built.
    bool typed = false;
    /// Counts the changes of the query and of its case, so that what waits knows which query it was for.
    std::uint64_t asked = 0;
    /// The steps and replacements pressed while the shown text is built or put together on a worker, in
    /// order: they are taken once it is there, rather than building it and putting it together on this
    /// thread.
    std::vector<Waiting> waiting;
    /// Where the caret and the text stood when the query, a step or a replacement first waited for the shown
    /// text: what waited is done once it is there only if the user has not moved the caret or edited the
    /// document meanwhile, where it would take the caret from where they type and replace there.
    struct Held {
        std::uint64_t text = 0;
        Range selection;

        friend bool operator==(const Held&, const Held&) = default;
    };
    std::optional<Held> held;
    /// The window of the editor, for the steps of the build.
    WindowHandle window;
    /// Searches on a worker the rest of a shown text searched only around the caret.
    Task<> rest;
    /// What `rest` searches.
    std::optional<std::uint64_t> rest_of;
    /// Where the caret was when the hits around it were found, while the rest is searched: when none of them
    /// came after it, the first hit after it may lie beyond them.
    std::optional<std::size_t> anchor;
    /// Whether the query was typed then, so that the hit chosen once every hit is there is gone to.
    bool reveal = false;
};

/// What the source editor's find panel takes over when the visual editor is left.
struct Handover {
    std::string query;
    bool match_case = false;
    bool replacing = false;

    friend bool operator==(const Handover&, const Handover&) = default;
};

void open_find(editor::VisualEditor& editor, bool replacing, Context& context);
/// The bar, or nothing while it is closed.
Element render_find(editor::VisualEditor& editor, Context& context);
void find_query_changed(editor::VisualEditor& editor, Context& context);
/// Searches again for the field's query, and takes the hit at the caret as the current one.
void refind(editor::VisualEditor& editor, Context& context);
/// A step while the shown text is built or put together on a worker waits for it.
void find_step(editor::VisualEditor& editor, bool backward, Context& context);
/// Takes what a worker's assembly of the shown text made, unless the document changed meanwhile, and then
/// the steps pressed while it ran.
void take_assembly(editor::VisualEditor& editor, Assembly& assembly, Assembly::Made made, Context& context);
void go_to_hit(editor::VisualEditor& editor, Range source, Context& context);
void cycle_find_focus(editor::VisualEditor& editor, Context& context);
void toggle_replacing(editor::VisualEditor& editor, Context& context);
void close_find(editor::VisualEditor& editor, Context& context);
/// Another file was loaded: what was pressed for the hits of the one before is not done in it.
void forget_waiting(editor::VisualEditor& editor);
void replace_current(editor::VisualEditor& editor, Context& context);
void replace_all(editor::VisualEditor& editor, Context& context);
std::optional<Handover> active_find(const editor::VisualEditor& editor);

/// For the editor's sync: while the bar is open the hits follow the shown text, and the current one the
/// caret. The hit last landed on stays as it was.
void follow_sync(editor::VisualEditor& editor);

/// How much source the bar reads for the shown text in one step before it lets a frame be drawn.
inline constexpr std::size_t shown_step_bytes = 4 * 1024;
inline constexpr std::chrono::milliseconds shown_step_pause{1};

/// Hands the title's matches to the picture entity, for the title block's row.
void mark_title(editor::VisualEditor& editor);

/// The hits and the current one, for painting; none while the bar is closed.
struct Painted {
    FindHits hits;
    std::optional<std::size_t> current;
};
std::optional<Painted> painted(const editor::VisualEditor& editor);

}  // namespace quorbin::application::visual::find
