/*
 * Runs one install and keeps the record of what became of each. run_install does the blocking
 * work, while InstallJobs maps what was wanted to its state: start opens a job and hands out its
 * stop token, advance feeds in progress, and finish closes it. `running_` names the open job and
 * is the key by which progress and outcome find their entry.
 */
#include "core/toolchain/install_jobs.h"

#include "support/strings.h"

namespace quorbin::core::tex_install {

using packages::InstallOutcome;
using packages::Progress;

namespace {

std::string next_status(const std::string& status, const Wanted& wanted, const Progress& progress) {
    constexpr std::string_view separator = " · ";
    if (progress.kind == Progress::Searching)
        return wanted.owner ? fmt::format("Looking for the package that provides {}…", wanted.name)
                            : "Searching…";
    if (progress.kind == Progress::Installing)
        return fmt::format("Installing {}…", progress.text);
    if (is_blank(progress.text))
        return status;
    // Keeps the part before the separator and replaces what follows, so output lines do not pile
    // up: “Installing siunitx… · one” becomes “Installing siunitx… · two”.
    return status.substr(0, status.find(separator)).append(separator).append(trim(progress.text));
}

}  // namespace

InstallOutcome run_install(const packages::Manager& manager, const Wanted& wanted, std::stop_token stop,
                           packages::ProgressHandler report) {
    packages::ProcessRunner runner(std::move(stop));
    return wanted.owner ? packages::install(runner, manager, wanted.name, report)
                        : packages::install_package(runner, manager, wanted.name, report);
}

std::optional<std::stop_token> InstallJobs::start(const Wanted& wanted) {
    if (running_)
        return std::nullopt;
    running_ = wanted;
    jobs_[wanted] = {InstallState::Running, "Starting…"};
    // A stop request cannot be taken back, so each job needs a new source, or one cancelled job
    // would stop all later ones.
    stop_ = std::stop_source();
    return stop_.get_token();
}

bool InstallJobs::advance(const Progress& progress) {
    if (!running_)
        return false;
    auto& status = jobs_[*running_].text;
    auto before = std::exchange(status, next_status(status, *running_, progress));
    return status != before;
}

std::optional<std::string> InstallJobs::finish(const InstallOutcome& outcome) {
    // Cleared before the outcome is looked at, so every kind of outcome frees the way for the next
    // start. A second finish finds nothing and changes nothing.
    auto wanted = std::exchange(running_, std::nullopt);
    if (!wanted)
        return std::nullopt;
    auto& state = jobs_[*wanted];
    switch (outcome.kind) {
    case InstallOutcome::Installed:
        state = {InstallState::Installed, outcome.package};
        return fmt::format("Installed {}.", outcome.package);
    case InstallOutcome::NeedsAdmin:
        state = {InstallState::NeedsAdmin, outcome.text};
        return fmt::format("Installing {} needs administrator rights.", outcome.package);
    case InstallOutcome::Failed:
        state = {InstallState::Failed, outcome.text};
        return fmt::format("Couldn't install {}: {}", wanted->name, outcome.text);
    case InstallOutcome::Cancelled: state = {.kind = InstallState::Cancelled}; break;
    }
    return std::nullopt;
}

void InstallJobs::cancel(const Wanted& wanted) {
    if (running_ == wanted)
        stop_.request_stop();
}

void InstallJobs::forget_finished_files(Owner owner) {
    // Packages have no owner and so never match. The running job stays, because advance and finish
    // still write to its entry.
    std::erase_if(jobs_, [&](const auto& job) { return job.first.owner == owner && job.first != running_; });
}

// The pointer holds until that entry is erased; adding other jobs to the map does not move it.
const InstallState* InstallJobs::state_of(const Wanted& wanted) const {
    auto job = jobs_.find(wanted);
    return job == jobs_.end() ? nullptr : &job->second;
}

}  // namespace quorbin::core::tex_install
