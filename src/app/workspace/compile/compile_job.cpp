#include "app/workspace/compile/compile_job.h"

#include "core/compiler/compile.h"
#include "core/text_file.h"
#include "os/files.h"
#include "os/process.h"
#include "os/wording.h"

namespace quorbin::application::compile {

namespace {

/// Logs are no texts to edit, and a book's can be long.
constexpr size_t log_size_limit = 64 << 20;

/// The settings' engine if it is installed, else the one that a document that requires `required` suits.
Result<core::TeXEngine> choose_engine(const core::ProjectSettings& settings,
                                      std::optional<core::TeXEngine> required) {
    if (settings.engine && settings.engine->locate())
        return *settings.engine;
    if (auto engine = core::TeXEngine::default_for(required))
        return *engine;
    return fail(Error(std::string(os::wording::no_engine)));
}

std::optional<std::string> read_log(const core::Project& project, const core::CompilationResult& result) {
    if (!result.log_path)
        return std::nullopt;
    auto path = project.resolve(result.log_path->native());
    if (!path)
        return std::nullopt;
    auto bytes = os::read_file(*path, log_size_limit);
    return bytes ? std::optional(std::move(*bytes)) : std::nullopt;
}

}  // namespace

Result<core::logs::Report> compile_project(const core::Project& project, bool shell_escape,
                                           std::stop_token stop) {
    core::RequiredEngineCache engines;
    return compile_project(project, shell_escape, std::move(stop), [](const Path&) {}, engines);
}

namespace {

/// Compiles once the files stand on disk as they are to be compiled. `ahead` is the build folder taken while
/// they were saved, which serves if it is the main document's.
Result<core::logs::Report> compile_saved(const core::Project& project, bool shell_escape,
                                         std::stop_token stop, FunctionRef<void(const Path& pdf)> written,
                                         core::RequiredEngineCache& engines,
                                         std::optional<core::BuildFolder> ahead) {
    const auto settings = project.load_settings().value_or(core::ProjectSettings());
    auto main = project.find_main_document(settings);
    if (!main)
        return fail("No main document: add a .tex file with \\documentclass");
    auto main_path = TRY(project.resolve(main->path));
    auto build = TRY(project.resolve(core::build_folder));
    if (ahead && Path(ahead->document()) != TRY(os::absolute(main_path)))
        ahead.reset();  // Its lock is given up before the folder is taken for the other document.
    auto folder = ahead ? std::move(*ahead) : TRY(core::BuildFolder::take(main_path, build, stop));
    // Finding the main document may have read it already, and a book's takes milliseconds to read.
    auto document = main->text ? std::move(main->text->text) : TRY(core::text_file::read(main_path)).text;
    const auto required = engines.required_engine(std::move(document));
    auto engine = TRY(choose_engine(settings, required));
    const core::CompileOptions options{
        .synctex = true,
        .draft = settings.draft.value_or(false),
        .stop_on_first_error = settings.stop_on_first_error.value_or(false),
        .shell_escape = shell_escape,
    };
    auto result = TRY(core::compile_with(folder, engine, options, stop, written));

    // The report places the diagnostics itself, from the file names that the log gives; the files of the
    // compile become project paths.
    for (auto* path : {&result.pdf_path, &result.log_path, &result.synctex_path}) {
        if (*path)
            *path = project.relative(**path);
    }
    auto log = read_log(project, result);
    const auto files = core::project_files(project);
    const core::logs::Locator locator{
        .folder = main_path.has_parent_path() ? main_path.parent_path() : project.root(),
        .root = project.root(),
        .main = main->path,
    };
    return core::logs::Report(std::move(result), log, required, files, locator);
}

}  // namespace

Result<core::logs::Report> compile_project(const core::Project& project, bool shell_escape,
                                           std::stop_token stop, FunctionRef<void(const Path& pdf)> written,
                                           core::RequiredEngineCache& engines) {
    return compile_saved(project, shell_escape, std::move(stop), written, engines, std::nullopt);
}

Result<core::logs::Report>
compile_project(const core::Project& project, bool shell_escape, std::stop_token stop,
                FunctionRef<void(const Path& pdf)> written, core::RequiredEngineCache& engines,
                FunctionRef<Result<std::chrono::steady_clock::time_point>()> saved) {
    // While the text is saved, the build folder is taken for the main document as the disk has it now. Which
    // document is the main one may change with the text, and is found again once that is on disk.
    std::optional<core::BuildFolder> ahead;
    if (auto guessed =
            project.find_main_document(project.load_settings().value_or(core::ProjectSettings()))) {
        auto path = project.resolve(guessed->path);
        auto build = project.resolve(core::build_folder);
        if (path && build) {
            if (auto taken = core::BuildFolder::take(*path, *build, stop))
                ahead.emplace(std::move(*taken));
        }
    }
    const auto in_place = TRY(saved());
    if (ahead)
        ahead->count_from(in_place);
    return compile_saved(project, shell_escape, std::move(stop), written, engines, std::move(ahead));
}

void SaveArrival::settle(Result<> saved) {
    {
        std::lock_guard lock(mutex_);
        if (saved_)
            return;
        saved_ = std::move(saved);
        when_ = std::chrono::steady_clock::now();
    }
    settled_.notify_all();
}

Result<std::chrono::steady_clock::time_point> SaveArrival::wait(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    if (!settled_.wait(lock, stop, [&] { return saved_.has_value(); }))
        return fail(os::cancelled());
    TRY(*saved_);
    return when_;
}

}  // namespace quorbin::application::compile
