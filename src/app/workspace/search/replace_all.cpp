#include "app/common/dialogs.h"
#include "app/workspace/review/review.h"
#include "app/workspace/search/search.h"
#include "app/workspace/search/search_state.h"
#include "app/workspace/workspace.h"
#include "core/project/project.h"
#include "latex/search/project_replace.h"
#include "latex/search/project_search.h"
#include "support/numbers.h"
#include "support/strings.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/window/window_ext.h"

#include <fmt/format.h>

namespace quorbin::application::search {

namespace input = tamsi::base::input;
using latex::search::Matcher;
using latex::search::Rewritten;

namespace {

/// Replaces in the editor, as one undo step, with the caret kept at its line and column, where a redo of the
/// step puts it again. Returns how many matches it replaced. The comment threads are told, so that they move
/// by the difference and a guessed place is not taken as confirmed.
size_t replace_in_editor(input::InputBaseState& editor, const Matcher& matcher, std::string_view replacement,
                         review::Live& threads) {
    const latex::search::Replaced replaced = replace_text(editor.value(), matcher, replacement);
    if (replaced.count == 0)
        return 0;
    threads.expect(replaced.text);
    const TextPoint caret = editor.text().offset_to_point(editor.cursor());
    editor.buffer().history().break_transaction_coalescing();
    editor.change_text(input::TextReplacement::whole(replaced.text), input::ChangeOptions::program());
    editor.buffer().history().break_transaction_coalescing();
    const size_t row = std::min<size_t>(caret.row, editor.text().offset_to_row(editor.text().size()));
    const Range line = editor.text().line_range(row);
    input::set_selected_range_with_direction(
        editor,
        Range::at(editor.text().clip_offset(std::min(line.start + caret.column, line.end), Bias::Left)));
    editor.buffer().history().record_selections_after_edit(editor.selections().list());
    return replaced.count;
}

std::string report(const Rewritten& rewritten, size_t open_matches) {
    const size_t files = rewritten.files + (open_matches > 0 ? 1 : 0);
    std::string text =
        fmt::format("Replaced {} in {}.", counted(open_matches + rewritten.matches, "match", "matches"),
                    counted(files, "file"));
    if (!rewritten.changed.empty())
        text += fmt::format(" Left {} alone: changed on disk meanwhile.", join(rewritten.changed, ", "));
    for (const auto& [path, error] : rewritten.unrepresentable)
        text += fmt::format(" Left {} alone: {}.", path, error.message());
    return text;
}

/// The open file and the editor's generation of its text, as a search reads them.
std::optional<std::pair<std::string, std::uint64_t>> open_text(const Workspace& workspace) {
    const disk_sync::Document* open = workspace.text_document();
    if (!open)
        return std::nullopt;
    return std::pair{open->path.str(), workspace.source->text_generation()};
}

/// Whether the panel's counts are those of the open file as it stands: typing or a replacement in the editor
/// since the search leaves them short or over. Files changed on disk search again by themselves.
bool counts_current(const Workspace& workspace, const Panel& panel) {
    return std::holds_alternative<Done>(panel.status) && panel.searched_open == open_text(workspace);
}

/// What the prompt says will be rewritten.
std::string counts(const Panel& panel) {
    const auto* done = std::get_if<Done>(&panel.status);
    return fmt::format("{}{} in {}", done && done->truncated ? "at least " : "",
                       counted(panel.match_count, "match", "matches"), counted(panel.file_count, "file"));
}

}  // namespace

void ask_replace_all(Workspace& workspace, Context& window) {
    ask_replace_again(workspace, window, std::nullopt);
}

void ask_replace_again(Workspace& workspace, Context& window, std::optional<std::string> accepted) {
    Panel* panel = workspace.search.get();
    if (!panel)
        return;
    // The prompt says what the replacement will rewrite: counts older than the files first search again.
    if (std::holds_alternative<Searching>(panel->status) ||
        (std::holds_alternative<Done>(panel->status) && !counts_current(workspace, *panel))) {
        if (!std::holds_alternative<Searching>(panel->status))
            run_search(workspace);
        if (std::optional<latex::search::Query> query = current_query(workspace))
            panel->ask_when_done = Panel::PendingAsk{window.handle(), std::move(*query), std::move(accepted)};
        return;
    }
    if (panel->match_count == 0)
        return tamsi::push_notification(window, "Nothing to replace.");
    std::string description = counts(*panel);
    if (accepted == description)
        return replace_all(workspace, window);
    const bool deleting = panel->replace_input->value().empty();
    confirm({.title = "Replace all in project",
             .message = fmt::format("This {} {}. It writes the files, and can't be undone from here.",
                                    deleting ? "deletes" : "rewrites", description),
             .ok_label = "Replace all"},
            window,
            [workspace = weak_from(&workspace), asked = panel->generation,
             description = std::move(description)](Context& window) {
                workspace.update([&](Workspace& self) {
                    // An edit of the open file while the prompt was open, or another program's change of a
                    // project file, which searches again, replaces once the search has counted the files as
                    // they stand, and asks again if that count is not the one accepted.
                    if (!self.search || self.search->generation != asked ||
                        !counts_current(self, *self.search))
                        return ask_replace_again(self, window, description);
                    replace_all(self, window);
                });
            });
}

void replace_all(Workspace& workspace, Context& window) {
    const std::optional<latex::search::Query> query = current_query(workspace);
    if (!query)
        return;
    Result<std::optional<Matcher>> made = Matcher::create(*query);
    if (!made || !*made)
        return;
    Matcher matcher = std::move(**made);
    latex::search::RewriteRequest request{.replacement = workspace.search->replace_input->value()};
    if (const auto main = *workspace.main_document)
        request.main_document = main->str();

    size_t open_matches = 0;
    if (const disk_sync::Document* open = workspace.text_document();
        open && latex::search::is_searchable(open->path.str())) {
        request.excluded = open->path.str();
        workspace.source.update([&](input::InputBaseState& editor) {
            open_matches =
                replace_in_editor(editor, matcher, request.replacement, review::live_places(workspace));
        });
        if (request.main_document == request.excluded)
            request.main_encoding = core::text_file::inputenc(workspace.source->value());
    }

    auto pass = in_blocking_pool([project = workspace.project, matcher = std::move(matcher),
                                  files = workspace.files, request = std::move(request)] {
        return latex::search::rewrite_files(*project, matcher, *files, request);
    });
    spawn([pass = std::move(pass), workspace = weak_from(&workspace), window = window.handle(),
           open_matches]() mutable -> Task<> {
        Result<Rewritten> rewritten = co_await std::move(pass);
        Context* context = window.get();
        if (!context)
            co_return;
        workspace.update([&](Workspace& self) {
            tamsi::push_notification(*context,
                                     rewritten ? report(*rewritten, open_matches)
                                               : "Replace all stopped early: " + rewritten.error().chain());
            run_search(self);
        });
    }).detach();
}

}  // namespace quorbin::application::search
