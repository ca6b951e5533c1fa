#pragma once

#include "os/files.h"

// Pictures are typeset and kept outside the project, in the user's cache folder.
namespace quorbin::math::cache {

/// The folder for a project's pictures, within the one of the present way of typesetting them. It is not
/// created here.
Path folder(const Path& project_root);

/// Deletes, with all they hold, the folders below `root` of pictures that an older way of typesetting made,
/// which no reader takes: a footnote in a formula, for one, was numbered by the formulas typeset in its run.
/// Links are not followed, and failures are ignored.
void forget_older_typesetting(const Path& root);

/// Deletes files below `root`, oldest first, until none is older than `max_age` and all fit in `max_bytes`.
/// Links are not followed, and failures are ignored.
void prune(const Path& root, os::FileTime now, std::chrono::seconds max_age, std::uint64_t max_bytes);

/// Prunes the pictures of all projects, and forgets those of older typesetting, as a blocking job, which the
/// exit leaves alone if it still runs: each file is removed whole or not at all. For start-up.
void prune_in_background();

/// Deletes the errors that TeX gave formulas of every project, as a blocking job: a package just installed
/// may define what TeX lacked.
void forget_failures_in_background();

}  // namespace quorbin::math::cache
