#pragma once

#include "app/workspace/compile/image_folders.h"
#include "app/workspace/compile/outcome.h"
#include "core/compiler/engine.h"
#include "core/compiler/result.h"
#include "platform/task/task.h"
#include "support/shared_string.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorbin::latex {
struct FileLinks;
}

namespace quorbin::application::compile {

/// The include links of the files that earlier walks of one project parsed, for every job to share. A job
/// holds `mutex` for the whole of its walk.
struct SharedLinks {
    SharedLinks();
    ~SharedLinks();

    std::mutex mutex;
    std::unique_ptr<latex::FileLinks> links;
};

/// Everything about compiling one project, and what the last compile left: its report, its log's cards and
/// its equation numbers. Only the sources of `compile/` see it; the others go through `pipeline.h`.
class CompileState {
public:
    struct Running {
        Task<> task;         ///< Dropping it stops the compile and kills its tools.
        bool again = false;  ///< Another compile was asked for meanwhile.
        /// The PDF that TeX wrote, which the view began to read while the compile went on to its log.
        std::optional<Path> written_pdf;
    };

    explicit CompileState(bool auto_compile);

    /// Stops a running compile and drops a request for another. False, with nothing changed, if none ran.
    bool stop();

    /// Shows why the PDF could not be read in place of what the compile left, until `pdf_shown`.
    void pdf_failed(SharedString text);
    /// A read of the PDF succeeded: what the compile left shows again, if a failure to read hid it. False if
    /// nothing changed.
    bool pdf_shown();
    /// What the compile left, also while a failure to read the PDF shows in its place.
    std::optional<Outcome>& own_outcome() { return outcome && outcome->pdf_unread ? hidden_by_pdf : outcome; }

    /// The one line that the header shows beside the compile button.
    SharedString status() const;

    bool is_running() const { return running.has_value(); }

    /// Also while the build folder of a compile from scratch is being deleted.
    std::optional<Running> running;
    /// The automatic compile, some time after the last edit.
    Task<> auto_task;
    /// Applies loaded equation numbers; each load replaces it.
    Task<> numbers_task;
    std::optional<Outcome> outcome;
    /// What the compile left, while a failure to read the PDF shows in its place.
    std::optional<Outcome> hidden_by_pdf;
    std::shared_ptr<SharedLinks> links = std::make_shared<SharedLinks>();
    /// What the main document requires, as its compiles found it.
    std::shared_ptr<core::RequiredEngineCache> engines = std::make_shared<core::RequiredEngineCache>();
    bool auto_compile;
    /// While numbers load, the project paths that changed on disk meanwhile.
    std::optional<std::vector<std::string>> pending_disk_changes;

    /// Of the last finished compile, whose marks the editor shows; cleared when a compile starts.
    std::shared_ptr<const core::logs::Report> report;
    /// The engine of the last compile that ran to its end. It outlives `report` and `outcome`, so that the
    /// status bar still names it while the next compile runs, and after that one was stopped or failed.
    std::optional<core::TeXEngine> engine_used;
    compile::LogList log;
    /// Where the open file's figures are looked for, and what that is made of.
    compile::FigureFolders figures;
    /// Reads again what the document's body holds before the open file, which its theorems count on from;
    /// a newer reading replaces it.
    Task<> numbering_prelude;
};

/// Such as "1.2" for 1250 ms: one decimal, a tie going to the even digit.
std::string seconds_text(int64_t milliseconds);

}  // namespace quorbin::application::compile
