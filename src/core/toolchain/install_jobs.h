#pragma once

#include "core/toolchain/packages.h"

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <stop_token>
#include <string>

namespace quorbin::core::tex_install {

/// Tells the workspaces apart that ask for files.
using Owner = uint64_t;

/// What an install is for.
struct Wanted {
    static Wanted package(std::string name) { return {std::move(name), std::nullopt}; }
    /// A file that a compile reported missing.
    static Wanted file(std::string name, Owner owner) { return {std::move(name), owner}; }

    std::string name;
    std::optional<Owner> owner;  ///< Only a file has one.

    auto operator<=>(const Wanted&) const = default;
};

struct InstallState {
    enum Kind { Running, Installed, NeedsAdmin, Failed, Cancelled };

    Kind kind;
    /// By kind: the status line, the package, the command to run, the message, nothing.
    std::string text;

    bool operator==(const InstallState&) const = default;
};

/// The work of one job. It blocks, and calls `report` on its own thread.
packages::InstallOutcome run_install(const packages::Manager& manager, const Wanted& wanted,
                                     std::stop_token stop, packages::ProgressHandler report);

/// The record of all installs, of which at most one is running. It belongs to one thread, to which its owner
/// carries what `run_install` reports. Destroying it stops that work.
class InstallJobs {
public:
    InstallJobs() = default;
    InstallJobs(const InstallJobs&) = delete;
    InstallJobs& operator=(const InstallJobs&) = delete;
    ~InstallJobs() { stop_.request_stop(); }

    /// Records a job in place of a finished one, and gives the token for its work. None while another runs.
    std::optional<std::stop_token> start(const Wanted& wanted);
    /// Whether the status line of the running job changed.
    bool advance(const packages::Progress& progress);
    /// Ends the running job, and gives the notification to show, if there is one.
    std::optional<std::string> finish(const packages::InstallOutcome& outcome);

    /// Asks the job for `wanted` to stop. It counts as running until its outcome arrives.
    void cancel(const Wanted& wanted);
    void forget_finished_files(Owner owner);

    /// Null if there is no such job.
    const InstallState* state_of(const Wanted& wanted) const;
    bool is_busy() const { return running_.has_value(); }

private:
    std::map<Wanted, InstallState> jobs_;
    std::optional<Wanted> running_;
    std::stop_source stop_;
};

}  // namespace quorbin::core::tex_install
