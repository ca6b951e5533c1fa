#pragma once

#include "math/typeset.h"
#include "os/files.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What TeX said of a formula that it could not draw, kept in a small file beside the masks under the same
// key, so that a later run shows the error again without typesetting the formula: a book whose macros TeX
// lacks has hundreds of them, each a run of TeX at every open. The file names the TeX program that gave the
// error; under another program the formula is typeset again.
namespace quorbin::math::failure {

/// How long a kept error is shown without typesetting its formula again.
inline constexpr std::chrono::hours kept_for{24};

/// The name of a key's file: 16 lower-case hexadecimal digits and ".failed".
std::string file_name(std::uint64_t key);

/// How many packages this program has installed. A run's errors are stored under the count it began with.
std::uint64_t installs_seen();

/// Counts a package just installed: what a run under way found missing may be there now, so none of its
/// errors is stored. Then `forget_all` deletes those stored before.
void count_install();

/// Writes the error's file in `folder`, atomically, unless a package was installed since the run that found
/// it began, when `installs_seen` gave `began_at`. A failure to write is ignored: the formula is typeset
/// again.
/// `now` is when it was written.
void store(const Path& folder, std::uint64_t key, std::string_view program, const PageError& error,
           os::FileTime now, std::uint64_t began_at);

/// None when the file is missing, unreadable, not of this form, written for another program, `kept_for` or
/// more before `now`, or after it (by a clock that was wrong then, or is now).
std::optional<PageError> load(const Path& folder, std::uint64_t key, std::string_view program,
                              os::FileTime now);

/// The error that a file's bytes hold for `program` at `now`, as `load` reads them.
std::optional<PageError> parse(std::string_view bytes, std::string_view program, os::FileTime now);

/// Deletes every kept error below `root`, as a package installed may define what TeX lacked. Failures are
/// ignored.
void forget_all(const Path& root);

}  // namespace quorbin::math::failure
