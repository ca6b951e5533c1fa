/*
 * Runs the search of the whole project and fills its side panel. Typing, opening the panel and
 * changes on disk all lead to `run_search`, which raises the panel's generation and replaces its
 * task. That task waits, takes a snapshot of the open editor's text, searches in the background
 * and delivers only if the generation is still its own. Closing or leaving the panel drops the
 * task and raises the generation as well. A "Replace all" that needs fresh counts waits in the
 * panel until a delivery resumes it.
 */
#include "app/workspace/search/search.h"

#include "app/workspace/disk_events.h"
#include "app/workspace/review/review.h"
#include "app/workspace/search/search_state.h"
#include "app/workspace/workspace.h"
#include "latex/search/project_search.h"
#include "platform/window/context.h"
#include "support/numbers.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/events.h"
#include "tamsi/base/input/state.h"

#include <fmt/format.h>

#include <chrono>

namespace quorbin::application::search {

namespace input = tamsi::base::input;
using input::InputBaseState;
using latex::search::Matcher;

namespace {

/// One search for a burst of typing.
constexpr auto typing_pause = std::chrono::milliseconds(200);

/// The result of one walk, as the panel takes it.
struct Delivery {
    Rows rows;
    size_t files = 0;
    size_t hits = 0;
    bool truncated = false;
};

// Goes back to the workspace twice, before and after the background work. It holds only a weak
// reference in between, and takes what the worker needs along by value or shared pointer.
Task<> search_after_pause(WeakEntity<Workspace> workspace, std::uint64_t generation, Matcher matcher,
                          std::shared_ptr<const core::Project> project,
                          std::shared_ptr<const std::vector<std::string>> files) {
    co_await sleep(typing_pause);
    // The editor's text is a snapshot that the worker turns into a string.
    std::optional<std::pair<std::string, Rope>> edited;
    // Records which text was searched. It ends up in `searched_open`, which "Replace all" compares
    // with the editor's current generation to tell whether the counts still hold.
    std::optional<std::pair<std::string, std::uint64_t>> read_open;
    workspace.update([&](Workspace& self) {
        // A reload of the tree during the pause has the newer list.
        files = self.files;
        // Taken after the pause, so the search sees what was typed during it.
        if (const disk_sync::Document* text = self.text_document()) {
            edited.emplace(std::string(text->path), self.source->text());
            read_open.emplace(std::string(text->path), self.source->text_generation());
        }
    });
    Delivery delivery =
        co_await in_background([matcher = std::move(matcher), project = std::move(project),
                                files = std::move(files), edited = std::move(edited)](std::stop_token stop) {
            std::optional<latex::search::OpenText> open;
            if (edited)
                open = latex::search::OpenText{edited->first, edited->second.to_string()};
            latex::search::Found found = latex::search::search_project(*project, *files, matcher, open, stop);
            // Counted before `found.files` is moved into the rows.
            const size_t files_with_hits = found.files.size();
            return Delivery{std::make_shared<const std::vector<ResultRow>>(rows_of(std::move(found.files))),
                            files_with_hits, found.hits, found.truncated};
        });
    workspace.update([&](Workspace& self) {
        Panel* panel = self.search.get();
        // A newer search or a closed panel has raised the generation since, and these results must
        // not replace what the panel shows now.
        if (!panel || panel->generation != generation)
            return;
        panel->file_count = delivery.files;
        panel->rows = std::move(delivery.rows);
        panel->match_count = delivery.hits;
        panel->status = Done{delivery.truncated};
        panel->searched_open = std::move(read_open);
        self.notify();
        // Comes after the fields above, because the prompt reads the status and counts from the
        // panel. The request is taken out first, since asking again may store a new one.
        if (std::optional<Panel::PendingAsk> asked = std::exchange(panel->ask_when_done, std::nullopt))
            if (Context* window = asked->window.get())
                ask_replace_again(self, *window, std::move(asked->accepted));
    });
}

// Without a seed the last query stays. Either way all of it is selected, so that typing replaces
// it.
void focus_query(Panel& panel, std::optional<std::string> seed) {
    panel.query_input.update([&](InputBaseState& field) {
        if (seed)
            field.change_text(input::TextReplacement::whole(*seed), input::ChangeOptions::start_over());
        field.focus();
        // Keeps what is typed next out of the undo step of the seed.
        field.buffer().history().break_transaction_coalescing();
        input::select_all(field);
    });
}

/// Drops the search under way, and outdates the results of any that is still on its way back.
void stop_search(Panel& panel) {
    panel.task = {};
    panel.ask_when_done.reset();
    // Dropping the task is not relied on alone: a delivery that still arrives finds another
    // generation and is ignored.
    ++panel.generation;
}

}  // namespace

Panel::Panel(Context& window)
    : query_input(input::make_input(window, {.placeholder = "Search in project"})),
      replace_input(input::make_input(window, {.placeholder = "Replace with"})) {}

// Flattens the hits into one list, each file's row followed by those of its matches, in the order
// given.
std::vector<ResultRow> rows_of(std::vector<latex::search::FileHits> files) {
    std::vector<ResultRow> rows;
    for (latex::search::FileHits& file : files) {
        const size_t slash = file.path.rfind('/');
        // `sections/intro.tex` splits after the slash into `intro.tex` and `sections/`. Without a
        // slash the name is the whole path and the folder is empty.
        const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
        // The path is copied, not moved, as every match row below needs it too.
        rows.emplace_back(FileRow{file.path, file.path.substr(name_start), file.path.substr(0, name_start),
                                  file.hits.size()});
        for (latex::search::Hit& hit : file.hits)
            rows.emplace_back(
                MatchRow{file.path, std::move(hit.snippet), hit.snippet_range, hit.line, hit.range});
    }
    return rows;
}

std::string status_text(const Panel& panel) {
    if (const auto* invalid = std::get_if<Invalid>(&panel.status))
        return invalid->message;
    if (std::holds_alternative<Idle>(panel.status))
        return "";
    // `run_search` keeps the old rows while it searches, so "Searching…" appears only when there
    // are none; otherwise the previous counts stay until the new ones arrive.
    if (panel.rows->empty())
        return std::holds_alternative<Searching>(panel.status) ? "Searching…" : "No results.";
    const auto* done = std::get_if<Done>(&panel.status);
    return fmt::format("{}{} in {}", done && done->truncated ? "First " : "",
                       counted(panel.match_count, "result"), counted(panel.file_count, "file"));
}

// With 16 pixels to the rem, each side takes 4 + 12 = 16, hence 32 in all. A width below that
// gives 0, not a negative room.
float text_room(float width) {
    // The list's inner spacing of 4 pixels and a row's of 0.75 rem on either side.
    constexpr float room_around = 32;
    return std::max(0.0F, width - room_around);
}

// A width of 250 leaves 218, and 218 / 8.4 rounds down to 25 characters. A width of 60 would fit
// only 3, so the minimum of 6 applies.
size_t fitting_chars(float width) {
    constexpr float char_width = 8.4F;
    constexpr size_t fewest = 6;
    return std::max(fewest, static_cast<size_t>(std::floor(text_room(width) / char_width)));
}

void register_search_actions() {
    register_actions<FindInProject, CloseSearch>();
}

// The text comes from the input field as it stands now, the other settings from the stored query.
// There is none until the panel has been created.
std::optional<latex::search::Query> current_query(const Workspace& workspace) {
    if (!workspace.search)
        return std::nullopt;
    latex::search::Query query = workspace.search->query;
    query.text = workspace.search->query_input->value();
    return query;
}

void run_search(Workspace& workspace) {
    const std::optional<latex::search::Query> query = current_query(workspace);
    if (!query)
        return;
    Panel& panel = *workspace.search;
    // A "Replace all" waiting for counts was about the query it was asked with, not the one typed since.
    if (panel.ask_when_done && panel.ask_when_done->query != *query)
        panel.ask_when_done.reset();
    Result<std::optional<Matcher>> matcher = Matcher::create(*query);
    // Raised before the matcher is checked, so that a query with nothing to search for also
    // outdates results still on their way.
    ++panel.generation;
    if (!matcher || !*matcher) {
        panel.task = {};
        panel.rows = std::make_shared<const std::vector<ResultRow>>();
        panel.file_count = 0;
        panel.match_count = 0;
        // No error but no matcher either means there is nothing to look for, which is idle and not
        // invalid.
        panel.status = matcher ? Status(Idle{}) : Status(Invalid{matcher.error().message()});
        workspace.notify();
        return;
    }
    panel.status = Searching{};
    // Replaces the task of the previous keystroke, usually still in its pause, so a burst of
    // typing ends in one search.
    panel.task = search_after_pause(weak_from(&workspace), panel.generation, std::move(**matcher),
                                    workspace.project, workspace.files);
    workspace.notify();
}

void toggle_search(Workspace& workspace, Context& window) {
    if (workspace.side_panel() == SidePanel::Search)
        return close_search(workspace, window);
    std::optional<std::string> seed;
    const InputBaseState& editor = *workspace.source;
    const Range selected = editor.selections().active_range();
    if (!selected.empty()) {
        std::string text = editor.text().slice(selected);
        // A selection that runs over lines is not used as the query.
        if (!text.contains('\n'))
            seed = std::move(text);
    }
    review::drop_draft(workspace);
    // The panel is created once and kept when closed, so its query survives and these
    // subscriptions are not added twice.
    if (!workspace.search) {
        workspace.search = std::make_unique<Panel>(window);
        workspace.keep(workspace.subscribe<input::InputEvent>(
            workspace.search->query_input, [](Workspace& self, const input::InputEvent& event) {
                if (event.kind == input::InputEvent::Change)
                    run_search(self);
            }));
        // A search that nobody sees any more is not finished, unless its panel came back since.
        workspace.keep(workspace.subscribe<SidePanelChanged>(
            entity_from(&workspace), [](Workspace& self, const SidePanelChanged& changed) {
                if (changed.before == SidePanel::Search && self.side_panel() != SidePanel::Search)
                    stop_search(*self.search);
            }));
        workspace.keep(workspace.subscribe<ChangedOnDisk>(entity_from(&workspace), [](Workspace& self) {
            // A hidden panel does not search on disk changes; opening it searches anyway.
            if (self.side_panel() == SidePanel::Search)
                run_search(self);
        }));
    }
    workspace.show_side_panel(SidePanel::Search);
    focus_query(*workspace.search, std::move(seed));
    // Needed even when the query is unchanged, since closing dropped any search under way and
    // files may have changed since.
    run_search(workspace);
    window.refresh();
}

void close_search(Workspace& workspace, Context& window) {
    if (workspace.side_panel() == SidePanel::Search)
        workspace.show_side_panel(SidePanel::None);
    // The results already listed stay in the panel; only work under way and a waiting "Replace
    // all" are dropped.
    if (Panel* panel = workspace.search.get())
        stop_search(*panel);
    workspace.restore_editor_focus(window);
    workspace.notify();
    window.refresh();
}

}  // namespace quorbin::application::search
