#include "app/workspace/compile/pipeline.h"

#include "app/common/debounce.h"
#include "app/pdf_view/pdf_view.h"
#include "app/workspace/compile/compile_job.h"
#include "app/workspace/compile/compile_state.h"
#include "app/workspace/compile/image_folders.h"
#include "app/workspace/compile/numbering_prelude.h"
#include "app/workspace/compile/numbers.h"
#include "app/workspace/compile/pdf_sync.h"
#include "app/workspace/disk_events.h"
#include "app/workspace/history/history.h"
#include "app/workspace/language/workspace_language.h"
#include "app/workspace/workspace.h"
#include "core/export/export.h"
#include "core/files.h"
#include "core/logs/report.h"
#include "core/project/project.h"
#include "core/projects/listing.h"
#include "core/text_file.h"
#include "latex/document/document_files.h"
#include "os/files.h"
#include "os/worker_pool.h"
#include "platform/task/channel.h"
#include "tamsi/component/window/window_ext.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace quorbin::application::compile {

namespace {

using FileSet = std::shared_ptr<const latex::DocumentFiles>;
using core::logs::Report;
using pdf_view::CompileMark;
using pdf_view::PdfView;

/// The most severe kind among the cards; errors if there are none.
core::DiagnosticKind worst_kind(const Report& report) {
    for (auto kind :
         {core::DiagnosticKind::Error, core::DiagnosticKind::Warning, core::DiagnosticKind::BadBox}) {
        if (std::ranges::find(report.cards, kind, &core::logs::Card::kind) != report.cards.end())
            return kind;
    }
    return core::DiagnosticKind::Error;
}

void mark_pdf(Workspace& workspace, CompileMark mark) {
    workspace.pdf.update([&](PdfView& view) { view.set_compile_mark(mark); });
}

/// The PDF that a compile wrote. One that wrote none puts the earlier PDF back as it was, and the view may
/// be showing that already: it is then marked as from an earlier compile, not loaded again as if new.
std::optional<Path> written_pdf(const Workspace& workspace, const std::optional<Path>& result_pdf) {
    if (!result_pdf)
        return std::nullopt;
    Path pdf = workspace.project->root() / *result_pdf;
    const auto* shown = workspace.pdf->document();
    const auto metadata = os::metadata(pdf);
    if (shown && shown->path == pdf && metadata && shown->modified == metadata->modified)
        return std::nullopt;
    return pdf;
}

/// Shows the PDF of the running compile, which has not ended yet.
void read_written_pdf(Workspace& workspace, Path pdf) {
    auto& running = workspace.compile->running;
    if (!running)
        return;
    running->written_pdf = pdf;
    workspace.pdf.update([&](PdfView& view) { view.load(std::move(pdf)); });
}

/// The compile's job on a worker, which does what needs none of the text while the text is saved, and waits
/// there for the file in place. Dropping its task stops the job, and the job's stop kills the tools. The user
/// waits for all of it, and for TeX, which starts as the worker runs. `written` hears of the new PDF as soon
/// as TeX has written it.
Task<Result<core::logs::Report>> start_compile(core::Project project, bool shell_escape,
                                               std::shared_ptr<core::RequiredEngineCache> engines,
                                               std::shared_ptr<SaveArrival> arrival, Sender<Path> written) {
    return in_blocking_pool(
        [project = std::move(project), shell_escape, engines = std::move(engines),
         arrival = std::move(arrival), written = std::move(written)](std::stop_token stop) {
            return compile_project(
                project, shell_escape, stop, [&](const Path& pdf) { written.send(pdf); }, *engines,
                [&] { return arrival->wait(stop); });
        },
        os::Priority::Awaited);
}

/// `arrival` hears of the save's file in place from the writer. `compiling` runs from the start, which does
/// not wait for this task's first turn on the main thread: that comes after the frame of the key.
Task<> run_compile(WeakEntity<Workspace> workspace, WindowHandle window, Task<Result<>> save,
                   std::shared_ptr<SaveArrival> arrival, DocumentReader reader,
                   Task<Result<core::logs::Report>> compiling, Receiver<Path> receiver) {
    std::optional<Outcome> outcome;
    FileSet files;
    auto saved = co_await std::move(save);
    arrival->settle(saved);
    if (!saved) {
        outcome = Outcome{
            .value = SharedString(fmt::format("Could not save before compiling: {}", saved.error().chain())),
            .unsaved = true,
        };
        // It runs no tool now, and the failure is told at once: its worker may still be waiting for another
        // program's compile to give up the build folder, and stops waiting.
        compiling.cancel();
    } else {
        // The files that the document is made of are read beside the compile, which does not wait for them.
        auto walking = in_background([reader](std::stop_token stop) { return reader.files(stop); });
        // The new PDF is read as soon as TeX has written it, while its log is read beside.
        if (auto pdf = co_await receiver.receive()) {
            window.update(workspace,
                          [&](Workspace& self, Context&) { read_written_pdf(self, std::move(*pdf)); });
        }
        auto report = co_await std::move(compiling);
        if (auto walked = co_await std::move(walking))
            files = std::make_shared<const latex::DocumentFiles>(std::move(*walked));
        if (report)
            outcome = Outcome{std::make_shared<const Report>(std::move(*report))};
        else
            outcome = Outcome{SharedString(report.error().chain())};
    }
    window.update(workspace, [&](Workspace& self, Context& context) {
        finish(self, std::move(*outcome), std::move(files), context);
    });
}

struct EngineChoice {
    core::TeXEngine engine;
    std::string_view reason;
};

/// The engine that the main document needs, unless the settings name one or it is not installed. Blocks.
std::optional<EngineChoice> needed_engine(const core::Project& project, const std::string& main) {
    auto path = project.resolve(main);
    if (!path)
        return std::nullopt;
    auto text = core::text_file::read(*path);
    if (!text)
        return std::nullopt;
    if (auto settings = project.load_settings(); settings && settings->engine)
        return std::nullopt;
    auto engine = core::required_engine(text->text);
    if (!engine || !engine->locate())
        return std::nullopt;
    return EngineChoice{*engine,
                        *engine == core::TeXEngine::LuaLaTeX
                            ? "the document uses Lua code or LuaTeX-only packages"
                            : "the document loads fontspec or another package that needs a Unicode engine"};
}

}  // namespace

void join(Workspace& workspace, const Prefs& prefs, Context& window) {
    const auto settings = workspace.project->load_settings();
    workspace.compile = std::make_unique<CompileState>(settings && settings->auto_compile == true);
    workspace.pdf =
        make_entity<PdfView>(core::projects::display_name(workspace.project->root()), prefs, window);
    workspace.keep(workspace.subscribe_in<pdf_view::PdfEvent>(
        window, workspace.pdf, [](Workspace& self, const pdf_view::PdfEvent& event, Context& window) {
            pdf_event(self, event, window);
        }));
    // An edit makes the numbers of its file stale, and an automatic compile due.
    workspace.keep(
        workspace.subscribe<Edited>(entity_from(&workspace), [](Workspace& self, const Edited& edit) {
            if (edit.first_since_compile)
                mark_numbers_stale_for(self, edit.path);
            if (self.compile->auto_compile)
                schedule_auto_compile(self);
        }));
    workspace.keep(
        workspace.subscribe<Written>(entity_from(&workspace), [](Workspace& self, const Written& written) {
            if (written.open_file)
                open_file_saved(self);
        }));
    workspace.keep(workspace.subscribe<ChangedOnDisk>(
        entity_from(&workspace), [](Workspace& self, const ChangedOnDisk& changed) {
            // The main document's `\graphicspath`, the subfiles around the open file, or the chapters before
            // it, may have changed.
            if (std::ranges::any_of(changed.paths,
                                    [](std::string_view path) { return core::files::is_tex(path); })) {
                refresh_image_folders(self);
                refresh_numbering_prelude(self);
            }
            numbers_follow_disk(self, std::vector<std::string>(changed.paths.begin(), changed.paths.end()));
        }));
    // The figures' folders and the numbers before the open file are those around it. With no file open,
    // nothing is left to compile by itself.
    workspace.keep(workspace.subscribe<Opened>(entity_from(&workspace), [](Workspace& self) {
        if (!self.text_document())
            cancel_auto_compile(self);
        refresh_image_folders(self);
        refresh_numbering_prelude(self);
    }));
    // Another main document has its own PDF, folders of figures and chapters before the open file.
    workspace.keep(workspace.subscribe<MainDocumentChanged>(entity_from(&workspace), [](Workspace& self) {
        show_existing_pdf(self);
        refresh_image_folders(self);
        refresh_numbering_prelude(self);
    }));
    // The numbers of what moved were found under its old name.
    workspace.keep(workspace.subscribe<EntryMoved>(entity_from(&workspace),
                                                   [](Workspace& self, const EntryMoved& moved) {
                                                       mark_numbers_stale_for(self, moved.from);
                                                       mark_numbers_stale_for(self, moved.to);
                                                   }));
    // A compile loads its own PDF when it ends.
    workspace.keep(workspace.subscribe<PdfChangedOnDisk>(entity_from(&workspace), [](Workspace& self) {
        if (!self.compile->is_running())
            maybe_reload_pdf(self);
    }));
    // Nothing is compiled while the user decides which version of the open file to keep.
    workspace.keep(workspace.subscribe<AskingWhichVersion>(
        entity_from(&workspace), [](Workspace& self) { self.compile->auto_task.cancel(); }));
    show_existing_pdf(workspace);
    pick_engine(workspace, window);
}

bool is_running(const Workspace& workspace) {
    return workspace.compile->is_running();
}

const std::optional<Outcome>& outcome(const Workspace& workspace) {
    return workspace.compile->outcome;
}

SharedString status(const Workspace& workspace) {
    return workspace.compile->status();
}

std::optional<core::TeXEngine> engine_used(const Workspace& workspace) {
    return workspace.compile->engine_used;
}

bool auto_compile(const Workspace& workspace) {
    return workspace.compile->auto_compile;
}

void set_auto_compile(Workspace& workspace, bool on) {
    workspace.compile->auto_compile = on;
    if (!on)
        workspace.compile->auto_task.cancel();
}

void cancel_auto_compile(Workspace& workspace) {
    workspace.compile->auto_task.cancel();
}

LogList& log_list(Workspace& workspace) {
    return workspace.compile->log;
}

DocumentReader document_reader(const Workspace& workspace) {
    return DocumentReader(*workspace.main_document, *workspace.project, workspace.compile->links);
}

void recompile(Workspace& workspace, Context& window) {
    auto& compile = *workspace.compile;
    compile.auto_task.cancel();
    if (compile.running) {
        compile.running->again = true;
        return;
    }
    compile.report.reset();
    workspace.edited_files.clear();
    workspace.emit(CompileStarted{});
    language::show_report(workspace, nullptr);
    mark_pdf(workspace, CompileMark::Compiling);
    workspace.notify();
    auto arrival = std::make_shared<SaveArrival>();
    auto [written, receiver] = channel<Path>();
    auto compiling = start_compile(*workspace.project, workspace.shell_escape, compile.engines, arrival,
                                   std::move(written));
    auto save = workspace.save_in_place([arrival](const Result<>& saved) { arrival->settle(saved); });
    compile.running = CompileState::Running{
        .task = run_compile(weak_from(&workspace), window, std::move(save), std::move(arrival),
                            document_reader(workspace), std::move(compiling), std::move(receiver)),
    };
}

void finish(Workspace& workspace, Outcome outcome, FileSet files, Context& window) {
    auto& compile = *workspace.compile;
    // The report that this outcome replaces was read from the log on a worker, in thousands of blocks: let go
    // of here, freeing them waited on that worker's allocator, for milliseconds of a loaded machine's frame.
    std::shared_ptr<const core::logs::Report> replaced = compile.report;
    // The view is reading already the PDF that TeX wrote.
    const std::optional<Path> read = compile.running ? compile.running->written_pdf : std::nullopt;
    if (const auto* shared = outcome.report()) {
        const auto& report = *shared;
        if (const auto pdf = read ? read : written_pdf(workspace, report->result.pdf_path)) {
            load_numbers(workspace, pdf, std::move(files));
            if (!read)
                workspace.pdf.update([&](PdfView& view) { view.load(*pdf); });
            history::record(workspace, history::Reason::Compiled).detach();
        } else {
            mark_pdf(workspace, CompileMark::Failed);
        }
        if (compile.log.tab)
            compile.log.tab = worst_kind(*report);
        compile.report = report;
        compile.engine_used = report->result.engine;
        language::show_report(workspace, report);
    } else if (!read) {
        mark_pdf(workspace, CompileMark::Failed);
    }
    os::drop_in_background(std::exchange(compile.outcome, std::move(outcome)), std::move(replaced));
    // This runs inside the running task, which goes on to its end after it is dropped.
    const bool again = compile.running && compile.running->again;
    compile.running.reset();
    if (again)
        recompile(workspace, window);
    workspace.notify();
}

void open_file_saved(Workspace& workspace) {
    auto& compile = *workspace.compile;
    auto& own = compile.own_outcome();
    if (compile.running || !own || !own->unsaved)
        return;
    // The compile that the failed save held back never ran, so nothing of it is left to show, and the PDF
    // is as old as it was before.
    own.reset();
    workspace.pdf.update([](PdfView& view) {
        if (view.compile_mark() == CompileMark::Failed)
            view.set_compile_mark(CompileMark::Idle);
    });
    workspace.notify();
}

void stop_compile(Workspace& workspace) {
    if (!workspace.compile->stop())
        return;
    workspace.pdf.update([](PdfView& view) {
        if (view.compile_mark() == CompileMark::Compiling)
            view.set_compile_mark(CompileMark::Idle);
    });
    workspace.notify();
}

void schedule_auto_compile(Workspace& workspace) {
    const WindowHandle window = workspace.window();
    workspace.compile->auto_task = debounce::after(auto_compile_delay, workspace, [window](Workspace& self) {
        if (Context* context = window.get())
            recompile(self, *context);
    });
}

void recompile_from_scratch(Workspace& workspace, Context& window) {
    auto& compile = *workspace.compile;
    if (compile.running) {
        tamsi::push_notification(window, "Wait for the running compile to finish.");
        return;
    }
    workspace.notify();
    auto clearing =
        in_blocking_pool([root = workspace.project->root()] { return core::clear_build_folder(root); });
    compile.running = CompileState::Running{
        .task = spawn([clearing = std::move(clearing), workspace = weak_from(&workspace),
                       window = WindowHandle(window)]() mutable -> Task<> {
            auto cleared = co_await std::move(clearing);
            window.update(workspace, [&](Workspace& self, Context& context) {
                self.compile->running.reset();
                if (cleared && !*cleared)
                    cleared = fail("a compile is using the build folder");
                if (!cleared) {
                    tamsi::push_notification(context, fmt::format("Couldn't delete the build output: {}",
                                                                  cleared.error().chain()));
                    self.notify();
                    return;
                }
                self.pdf.update(&PdfView::clear);
                load_numbers(self, std::nullopt, nullptr);
                recompile(self, context);
            });
        }),
    };
}

void pick_engine(Workspace& workspace, Context& window) {
    const auto& main = *workspace.main_document;
    if (!main)
        return;
    auto choice = in_background(
        [project = *workspace.project, main = main->str()] { return needed_engine(project, main); });
    spawn([choice = std::move(choice), workspace = weak_from(&workspace),
           window = WindowHandle(window)]() mutable -> Task<> {
        auto chosen = co_await std::move(choice);
        if (!chosen)
            co_return;
        window.update(workspace, [&](Workspace& self, Context& context) {
            if (self.settings && self.settings->engine)
                return;
            const bool changed = self.update_settings(
                [engine = chosen->engine](core::ProjectSettings& settings) { settings.engine = engine; },
                context);
            if (changed) {
                tamsi::push_notification(
                    context, fmt::format("Compiler set to {} because {}. Change it in Project settings.",
                                         chosen->engine.name(), chosen->reason));
            }
        });
    }).detach();
}

}  // namespace quorbin::application::compile
