#pragma once

#include "os/file_lock.h"
#include "os/path.h"
#include "support/result.h"

#include <stop_token>
#include <string_view>
#include <vector>

namespace quorbin::core {

/// The file in a build folder that a running compile has locked.
inline constexpr std::string_view build_lock_name = ".quorbin.lock";

/// Waits until no other compile, in this process or another, uses `folder`.
Result<os::FileLock> lock_output_folder(const Path& folder, std::stop_token stop);

/// Gives `output` the subfolders of `source` that are not hidden. TeX writes the aux file of
/// `\include{chapters/a}` into the output's folder "chapters", and cannot create that itself.
void mirror_folders(const Path& source, const Path& output);

/// Removes the auxiliary files that a killed tool left in the middle of a line. TeX fails on reading such a
/// file, and when it stops at the first error it never gets as far as writing a new one.
void remove_cut_off_files(const Path& output);

/// Whether `pdf` was written to its end. TeX writes a PDF front to back and ends it with its trailer.
bool is_complete_pdf(const Path& pdf);

/// The outputs of the last compile, moved aside while the next one runs. They come back in place of whatever
/// that one wrote, unless `keep_new` is called.
class PreviousOutput {
public:
    static PreviousOutput set_aside(std::vector<Path> outputs) { return PreviousOutput(std::move(outputs)); }

    /// Settles what a compile that was killed left aside: where it wrote no complete `pdf`, the outputs set
    /// aside come back in place of the new ones, and otherwise the new ones stay. `outputs` are the PDF's
    /// companions, such as its SyncTeX data, which go the same way as the PDF. Call it with the build folder
    /// locked, or where no compile can run.
    static void recover(const Path& pdf, const std::vector<Path>& outputs);

    PreviousOutput(const PreviousOutput&) = delete;
    PreviousOutput& operator=(const PreviousOutput&) = delete;
    ~PreviousOutput();

    void keep_new();

private:
    explicit PreviousOutput(std::vector<Path> outputs);

    std::vector<Path> outputs_;
};

}  // namespace quorbin::core
