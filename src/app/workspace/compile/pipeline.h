#pragma once

#include "app/workspace/compile/document_reader.h"
#include "app/workspace/compile/outcome.h"
#include "platform/window/context.h"

#include <memory>

namespace quorbin::latex {
struct DocumentFiles;
}

namespace quorbin::application {
struct Prefs;
class Workspace;
}  // namespace quorbin::application

/// Compiling the workspace's project: one compile at a time, after saving, with the outcome applied on the
/// main thread.
namespace quorbin::application::compile {

inline constexpr auto auto_compile_delay = std::chrono::seconds(2);

/// Gives a new workspace its compile state and PDF view, and shows the PDF of an earlier compile.
void join(Workspace& workspace, const Prefs& prefs, Context& window);

/// Saves, then compiles. While a compile runs, asks for one more after it, however often it is called.
void recompile(Workspace& workspace, Context& window);
/// Follows a save of the open file that went through: a compile that could not save it no longer stands as
/// the last outcome, since the file is saved now.
void open_file_saved(Workspace& workspace);
/// Stops the running compile and kills its tools. Nothing happens when none runs.
void stop_compile(Workspace& workspace);
/// Empties the build folder, then compiles; refused while a compile runs.
void recompile_from_scratch(Workspace& workspace, Context& window);
/// Compiles some time after this was last called, while automatic compiling is on.
void schedule_auto_compile(Workspace& workspace);

/// Sets the engine of a project that names none to the one its main document needs, if installed.
void pick_engine(Workspace& workspace, Context& window);

/// Applies the outcome of a compile. `files` is the document's file set when it started.
void finish(Workspace& workspace, Outcome outcome, std::shared_ptr<const latex::DocumentFiles> files,
            Context& window);

/// A reader of the workspace's project for background work.
DocumentReader document_reader(const Workspace& workspace);

// What the others read and change of compiling, whose state is its own.

/// Whether a compile runs, also while the build folder of a compile from scratch is being deleted.
bool is_running(const Workspace& workspace);
/// What the last compile, or the PDF view, left to show.
const std::optional<Outcome>& outcome(const Workspace& workspace);
/// The one line that the header shows beside the compile button.
SharedString status(const Workspace& workspace);
/// The engine of the last compile that ran to its end, also while the next one runs.
std::optional<core::TeXEngine> engine_used(const Workspace& workspace);
/// Whether the project compiles by itself some time after each edit.
bool auto_compile(const Workspace& workspace);
/// Follows the project's setting; turned off, it drops the automatic compile that was due.
void set_auto_compile(Workspace& workspace, bool on);
/// Drops the automatic compile that is due, when what it was due for has gone.
void cancel_auto_compile(Workspace& workspace);
/// The logs panel's cards.
LogList& log_list(Workspace& workspace);

}  // namespace quorbin::application::compile
