/*
 * Counts the words of the main document and the files it includes on a background worker, then
 * shows the totals in a dialog. `show_word_count` gathers the worker's input on the main thread,
 * `count` feeds the counter file by file, and a coroutine waits for the result and opens the
 * dialog. The worker gets its own values and a shared project, not the workspace, so typing during
 * a count does not alter the text being counted.
 */
#include "app/workspace/word_count/word_count.h"

#include "app/workspace/workspace.h"
#include "core/project/project.h"
#include "core/text_file.h"
#include "latex/prose/word_count.h"
#include "support/numbers.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/dialog/dialog.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/window/window_ext.h"

#include <fmt/format.h>

namespace quorbin::application::word_count {

using namespace tamsi;
namespace counter = latex::word_count;

namespace {

constexpr std::uint64_t words_a_minute = 225;
/// Rounds so that 337 words read in 2 minutes and 336 in 1.
constexpr std::uint64_t rounding = 113;
constexpr float dialog_width = 420;
constexpr Length file_list_height = 180_px;

/// The open file's text as it is in the editor, saved or not.
struct Overlay {
    std::string path;
    Rope text;
};

counter::WordCount count(const std::string& main, const std::optional<Overlay>& overlay,
                         const std::shared_ptr<const core::Project>& project, std::stop_token stop) {
    const latex::FileReader reader = [&](std::string_view path) -> Result<std::string> {
        // Paths have to be spelled alike to match: with `intro.tex` open and unsaved, a request
        // for `intro.tex` gets the editor's text, and other paths are read from disk.
        if (overlay && overlay->path == path)
            return overlay->text.to_string();
        const Path file = TRY(project->resolve(path));
        return TRY(core::text_file::read(file)).text;
    };
    return counter::count(main, reader, stop);
}

// Copies `label` into the element, so the text it views has to last only for this call.
Element row(const Line& line) {
    const ThemeColor& colors = theme().colors;
    Div right = h_flex().flex_row_dir().flex_none().gap(0.5_rem).items_baseline().child(
        div().text_sm().child(format_thousands(line.count)));
    if (line.detail)
        right.child(div().text_xs().text_color(colors.muted_foreground).child(*line.detail));
    return h_flex()
        .flex_row_dir()
        .justify_between()
        .gap(1_rem)
        .py(0.25_rem)
        .border_b(1_px)
        .border_color(colors.border.opacity(0.6f))
        .child(div()
                   .min_w(0_px)
                   .text_sm()
                   .font_weight(FontWeight::Medium)
                   .truncate()
                   .child(std::string(line.label)))
        .child(std::move(right));
}

// `files` includes the main document, so 4 files read as "3 included files". The first branch also
// takes 0, which keeps it away from the unsigned `files - 1`.
std::string footer(std::string_view main, size_t files) {
    if (files < 2)
        return fmt::format("Counted from {}.", main);
    if (files == 2)
        return fmt::format("Counted from {} and 1 included file.", main);
    return fmt::format("Counted from {} and {} included files.", main, files - 1);
}

// The builder owns `main` and `counts` and only reads them, so calling it again gives the same
// body.
void open_word_count(std::string main, counter::WordCount counts, Context& window) {
    open_dialog(window, [main = std::move(main), counts = std::move(counts)](Dialog& dialog, Context&) {
        const ThemeColor& colors = theme().colors;
        const Line lines[] = {
            prose_line("Words in text", counts.body.words, counts.body.characters, true),
            prose_line("Words in captions", counts.captions.words, counts.captions.characters, false),
            prose_line("Words in footnotes", counts.notes.words, counts.notes.characters, false),
            {"Headings", counts.headings, std::nullopt},
            {"Inline math", counts.inline_formulas, std::nullopt},
            {"Display math", counts.display_formulas, std::nullopt},
        };
        Div body = v_flex();
        for (const Line& line : lines)
            body.child(row(line));
        if (counts.files.size() > 1) {
            body.child(div()
                           .mt(0.75_rem)
                           .mb(0.25_rem)
                           .text_sm()
                           .font_weight(FontWeight::Semibold)
                           .text_color(colors.muted_foreground)
                           .child("Words in text, by file"));
            Div files = v_flex().id("word-count-files").max_h(file_list_height).overflow_y_scroll();
            for (const counter::FileCount& file : counts.files)
                files.child(row({file.name, file.body.words, std::nullopt}));
            body.child(std::move(files));
        }
        body.child(div()
                       .mt(0.75_rem)
                       .text_sm()
                       .text_color(colors.muted_foreground)
                       .child(footer(main, counts.files.size())));
        dialog.title("Word count").width(dialog_width).child(std::move(body));
    });
}

}  // namespace

// Whole-number division after adding 113: 225 words give 338 / 225 = 1, and 600 give 713 / 225 =
// 3. Counts below 225 are caught first, since 100 words would come out as 0 minutes.
std::string reading_time(std::uint64_t words) {
    if (words == 0)
        return "0 min read";
    if (words < words_a_minute)
        return "< 1 min read";
    return fmt::format("~{} min read", (words + rounding) / words_a_minute);
}

// The result keeps `label` as a view, so the caller's text must outlive it, while `detail` is
// owned. With `reading` set, 150 words and 900 characters give "900 characters · < 1 min read".
Line prose_line(std::string_view label, std::uint64_t words, std::uint64_t characters, bool reading) {
    std::string detail = fmt::format("{} characters", format_thousands(characters));
    if (reading)
        detail += " · " + reading_time(words);
    return {label, words, std::move(detail)};
}

void show_word_count(Workspace& workspace, Context& window) {
    const std::optional<SharedString> main = *workspace.main_document;
    if (!main)
        return push_notification(window, "Choose a main document to count words.");
    // Stays empty when a picture or nothing is open; all files are then read from disk.
    std::optional<Overlay> overlay;
    if (const disk_sync::Document* text = workspace.text_document())
        overlay = Overlay{std::string(text->path), workspace.source->text()};
    // The shared pointer keeps the project alive while the worker runs, even if the workspace goes
    // away first.
    auto job =
        in_background([main = std::string(*main), overlay = std::move(overlay), project = workspace.project](
                          std::stop_token stop) { return count(main, overlay, project, stop); });
    // Holds a handle in place of the `Context` reference, because the window may close before the
    // count is done. `get` then gives null and the counts are dropped.
    spawn([job = std::move(job), main = std::string(*main), window = window.handle()]() mutable -> Task<> {
        counter::WordCount counts = co_await std::move(job);
        if (Context* context = window.get())
            open_word_count(main, std::move(counts), *context);
    }).detach();
}

}  // namespace quorbin::application::word_count
