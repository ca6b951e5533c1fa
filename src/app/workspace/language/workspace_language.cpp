#include "app/workspace/language/workspace_language.h"

#include "app/common/debounce.h"
#include "app/common/rerun.h"
#include "app/visual/editor/editor.h"
#include "app/visual/input/spell.h"
#include "app/workspace/disk_events.h"
#include "app/workspace/disk_sync/disk_sync.h"
#include "app/workspace/language/open_scan.h"
#include "app/workspace/workspace.h"
#include "core/logs/report.h"
#include "latex/checks/code_checks.h"
#include "latex/index/index.h"
#include "latex/marks/log_marks.h"
#include "tamsi/base/input/display/decoration_handles.h"
#include "tamsi/base/input/state.h"

namespace quorbin::application::language {
namespace {

namespace input = tamsi::base::input;
using namespace std::chrono_literals;

/// Quiet time after the last edit before the code checks run.
constexpr auto code_check_pause = 400ms;

constexpr std::string_view compile_source = "LaTeX";
constexpr std::string_view check_source = "Code check";

input::DiagnosticSeverity severity_of(latex::codecheck::Severity severity) {
    return severity == latex::codecheck::Severity::Error ? input::DiagnosticSeverity::Error
                                                         : input::DiagnosticSeverity::Warning;
}

input::Diagnostic diagnostic(const Rope& text, Range range, latex::codecheck::Severity severity,
                             std::string_view source, std::string_view message) {
    input::Diagnostic made;
    made.range = input::range_to_positions(text, range);
    made.severity = severity_of(severity);
    made.source = SharedString(source);
    made.message = SharedString(message);
    return made;
}

/// What a marks job needs of the workspace, taken at once so that the job owns all of it.
struct MarksSnapshot {
    Rope text;
    uint64_t generation = 0;
    std::string path;
    bool checks = false;
    /// Whether the autosave that follows is to find the scan, for the index.
    bool save_follows = false;
    std::shared_ptr<const core::logs::Report> report;
    std::shared_ptr<const latex::Index> index;
    std::shared_ptr<OpenScan> scans;
    ScanBase base;
};

struct MarksResult {
    std::vector<input::Diagnostic> diagnostics;
    latex::marks::Rows rows;
};

MarksResult compute_marks(const MarksSnapshot& snapshot) {
    // The checks read the scan that the reading of the text after a pause made; the index takes it over
    // once the autosave has written that text.
    std::shared_ptr<const ScannedText> scanned;
    std::string copied;
    if (snapshot.checks) {
        scanned = snapshot.scans->of(snapshot.path, snapshot.generation, snapshot.text, snapshot.base);
        if (!snapshot.save_follows)
            snapshot.scans->drop(snapshot.path, snapshot.generation);
    } else {
        copied = snapshot.text.to_string();
    }
    const std::string_view text = scanned ? std::string_view(scanned->text) : copied;
    MarksResult result;
    if (snapshot.report) {
        auto marks =
            latex::marks::compile_marks(snapshot.report->lines, snapshot.report->cards, snapshot.path, text);
        for (const latex::marks::Mark& mark : marks.marks)
            result.diagnostics.push_back(
                diagnostic(snapshot.text, mark.range, mark.severity, compile_source, mark.message));
        result.rows = std::move(marks.rows);
    }
    if (scanned) {
        const latex::Tokens& tokens = scanned->scan.tokens;
        // The reading of the outline made the same overlay from the same scan.
        const std::shared_ptr<const latex::Overlay> overlay =
            snapshot.index ? scanned->overlay(snapshot.index) : nullptr;
        // The references and citations that the scan took over are judged as the last check judged them.
        auto found = std::make_shared<latex::codecheck::Kept>();
        for (const auto& finding : latex::codecheck::check(
                 text, tokens, overlay.get(), scanned->earlier_unknowns.get(), scanned->scan.splice, *found))
            result.diagnostics.push_back(
                diagnostic(snapshot.text, finding.range, finding.severity, check_source, finding.message));
        scanned->keep(std::move(found));
    }
    std::ranges::stable_sort(result.diagnostics, {},
                             [](const input::Diagnostic& made) { return made.range.start; });
    return result;
}

void clear_marks(Workspace& workspace) {
    workspace.source.update([](input::InputBaseState& editor) { input::set_diagnostics(editor, {}); });
    workspace.editor_marks->rows.set({});
}

/// Checks the open text and marks what the checks and the last compile found, or clears the marks where
/// there is nothing to check.
Task<> check_marks(Workspace& workspace) {
    const disk_sync::Document* open = workspace.text_document();
    // Classes and packages are checked too.
    const bool latex = open && open->latex;
    EditorMarks& marks = *workspace.editor_marks;
    if (!open || (!latex && !marks.report)) {
        clear_marks(workspace);
        return {};
    }
    MarksSnapshot snapshot{
        .text = workspace.source->text(),
        .generation = workspace.source->text_generation(),
        .path = open->path.str(),
        .checks = workspace.code_checks && latex,
        .save_follows = workspace.disk_sync->is_autosave_due(),
        .report = workspace.edited_files.contains(open->path.str()) ? nullptr : marks.report,
        .index = *workspace.cells.index,
        .scans = workspace.open_scan,
    };
    if (snapshot.checks)
        snapshot.base = workspace.open_scan->base(snapshot.path, workspace.source->buffer());
    auto job = in_background([snapshot] { return compute_marks(snapshot); });
    return spawn([weak = weak_from(&workspace), job = std::move(job), path = snapshot.path,
                  generation = snapshot.generation]() mutable -> Task<> {
        MarksResult result = co_await std::move(job);
        weak.update([&](Workspace& self) {
            const disk_sync::Document* open = self.text_document();
            if (!open || open->path != path || self.source->text_generation() != generation)
                return;
            self.editor_marks->rows.set(result.rows);
            self.source.update([&](input::InputBaseState& editor) {
                input::set_diagnostics(editor, std::move(result.diagnostics));
            });
        });
    });
}

}  // namespace

void sync_marks(Workspace& workspace) {
    // A check of a book takes longer than a pause in typing: the one under way finishes, and one more
    // follows.
    workspace.editor_marks->checking.request(workspace, check_marks);
}

void join(Workspace& workspace) {
    workspace.keep(workspace.subscribe<Edited>(entity_from(&workspace), [](Workspace& self, const Edited&) {
        schedule_spelling(self);
        schedule_code_check(self);
    }));
    workspace.keep(workspace.subscribe<Opened>(entity_from(&workspace), [](Workspace& self) {
        configure_spelling(self);
        sync_marks(self);
    }));
    // Text read from disk is no edit, which would have asked for it.
    workspace.keep(workspace.subscribe<Reloaded>(entity_from(&workspace),
                                                 [](Workspace& self) { self.misspellings->reloaded(); }));
}

void schedule_code_check(Workspace& workspace) {
    if (!workspace.code_checks)
        return;
    workspace.editor_marks->pause =
        debounce::after(code_check_pause, workspace, [](Workspace& self) { sync_marks(self); });
}

bool code_check_due(const Workspace& workspace) {
    return workspace.code_checks && workspace.editor_marks->pause.is_pending();
}

void check_afresh(Workspace& workspace) {
    workspace.editor_marks->pause = {};
    workspace.editor_marks->checking.cancel();
    sync_marks(workspace);
}

void show_report(Workspace& workspace, std::shared_ptr<const core::logs::Report> report) {
    workspace.editor_marks->report = std::move(report);
    sync_marks(workspace);
}

void configure_spelling(Workspace& workspace) {
    const disk_sync::Document* open = workspace.text_document();
    workspace.misspellings->configure(open ? std::optional(open->path.str()) : std::nullopt,
                                      workspace.spelling);
    // The visual editor underlines the same marks and asks the same checker.
    auto checker = workspace.misspellings->checker();
    std::optional<visual::spell::Spelling> spelling;
    if (checker)
        spelling = visual::spell::Spelling{std::move(checker), workspace.misspellings->marks()};
    workspace.visual_editor.update(
        [&](visual::editor::VisualEditor& editor) { editor.set_spelling(std::move(spelling)); });
}

void schedule_spelling(Workspace& workspace) {
    workspace.misspellings->schedule();
}

}  // namespace quorbin::application::language
