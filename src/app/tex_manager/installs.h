#pragma once

#include "core/toolchain/install_jobs.h"
#include "platform/entity/model.h"
#include "platform/task/task.h"

/// The TeX package installs of the whole application: those of the TeX manager, and those of the missing
/// files that compile logs offer to install.
namespace quorbin::application::tex_manager {

using core::packages::Manager;
using core::tex_install::InstallState;
using core::tex_install::Owner;
using core::tex_install::Wanted;

/// The record of every install, of which at most one runs at a time. It notifies after each change of a job's
/// state or status line, so a view that reads it while drawing follows the jobs live.
class Installs final : public Model {
public:
    /// Installs `wanted` through `manager` in the background, unless another install is running: then it does
    /// nothing. A job that ends tells the user so in `window`, if that is still open.
    void start(const Manager& manager, Wanted wanted, WindowHandle window);
    /// Stops the job for `wanted`, if it is running; it then ends as cancelled.
    void cancel(const Wanted& wanted);
    /// Drops the finished jobs of the files that `owner` asked for, as a new compile of it starts.
    void forget_finished_files(Owner owner);

    /// Null if nothing was asked for `wanted`, or its job was forgotten.
    const InstallState* state_of(const Wanted& wanted) const { return jobs_.state_of(wanted); }
    /// Whether a job is running, for which any other start is refused.
    bool is_busy() const { return jobs_.is_busy(); }

private:
    struct InstallMsg;
    /// Takes in what the running job reports, and gives the notification of its end.
    std::optional<std::string> apply(const InstallMsg& message);

    core::tex_install::InstallJobs jobs_;
    /// Carries the running job's reports to `apply`.
    Task<> running_;
};

/// The application's one record of installs, made on first use.
Entity<Installs> installs();

}  // namespace quorbin::application::tex_manager
