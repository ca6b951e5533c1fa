#pragma once

#include "core/compiler/engine.h"
#include "core/compiler/result.h"
#include "os/file_lock.h"
#include "support/function_ref.h"

#include <algorithm>
#include <chrono>
#include <stop_token>

namespace quorbin::core {

/// Compiles `main_document` into `output_folder`, with the bibliography and the reruns that it needs. This
/// blocks, for minutes if need be, and first waits for any other compile into that folder.
///
/// A document that does not compile still gives a result. An error means that the tools could not run or ran
/// out of time, or that `stop` was triggered (see `os::is_cancelled`); nothing is left running then. Whenever
/// no new PDF came of it, the earlier PDF and SyncTeX file are back in place.
Result<CompilationResult> compile_with(const Path& main_document, const Path& output_folder, TeXEngine engine,
                                       const CompileOptions& options, std::stop_token stop = {});

/// The same, calling `written` on this thread with the PDF's path once the last run has written it whole:
/// before the log is read and the earlier PDF removed, so that the PDF can be read at once beside them. It is
/// not called for a PDF cut short.
Result<CompilationResult> compile_with(const Path& main_document, const Path& output_folder, TeXEngine engine,
                                       const CompileOptions& options, std::stop_token stop,
                                       FunctionRef<void(const Path& pdf)> written);

/// The build folder of one document, held for one compile of it: made, locked against any other compile into
/// it, with the files that a killed compile cut off cleared away and its last good PDF back in place. It
/// needs nothing of the document's text, so it can be taken while that is still being saved.
class BuildFolder {
public:
    /// Waits first for any other compile into `output_folder`. `main_document` need not exist yet.
    static Result<BuildFolder> take(const Path& main_document, const Path& output_folder,
                                    std::stop_token stop = {});

    /// The absolute path of the document that it was taken for.
    const Path& document() const { return document_; }

    /// A compile's duration runs from when its folder was asked for, so that it includes any wait for the
    /// lock. A folder taken before its document stood on disk counts only from `instant`, when it did, if
    /// that is later.
    void count_from(std::chrono::steady_clock::time_point instant) { since_ = std::max(since_, instant); }

private:
    friend Result<CompilationResult> compile_with(BuildFolder& folder, TeXEngine engine,
                                                  const CompileOptions& options, std::stop_token stop,
                                                  FunctionRef<void(const Path& pdf)> written);

    BuildFolder(Path document, Path output, os::FileLock lock, std::chrono::steady_clock::time_point since)
        : document_(std::move(document)), output_(std::move(output)), lock_(std::move(lock)), since_(since) {}

    Path document_;
    Path output_;
    os::FileLock lock_;
    std::chrono::steady_clock::time_point since_;
};

/// Compiles the document of `folder` into it, as the others do.
Result<CompilationResult> compile_with(BuildFolder& folder, TeXEngine engine, const CompileOptions& options,
                                       std::stop_token stop, FunctionRef<void(const Path& pdf)> written);

/// Puts back the earlier PDF and SyncTeX file of `pdf`, a compile's output, where a compile was killed before
/// it wrote that PDF whole, so that what is shown is the last good PDF. Does nothing while a compile runs.
void recover_interrupted_compile(const Path& pdf);

}  // namespace quorbin::core
