/*
 * Runs a package install in the blocking pool and brings its reports back to the entity through a
 * channel. The worker sends its progress as it goes and the outcome last. A task receives each
 * message, lets `apply` update the jobs, and shows a notification once a job has ended.
 */
#include "app/tex_manager/installs.h"

#include "math/cache.h"
#include "platform/entity/global.h"
#include "platform/task/channel.h"
#include "tamsi/component/window/window_ext.h"

#include <variant>

namespace quorbin::application::tex_manager {

using core::packages::InstallOutcome;
using core::packages::Progress;

struct Installs::InstallMsg : std::variant<Progress, InstallOutcome> {};

namespace {

struct InstallsGlobal {
    Entity<Installs> entity;
};

}  // namespace

void Installs::start(const Manager& manager, Wanted wanted, WindowHandle window) {
    // Registering the job comes first: a refused start must leave `running_` alone, since it
    // receives the reports of the job under way.
    auto stop = jobs_.start(wanted);
    if (!stop)
        return;
    auto [sender, receiver] = channel<InstallMsg>();
    auto work = in_blocking_pool([manager, wanted, stop = *stop, sender = std::move(sender)] {
        auto outcome = core::tex_install::run_install(
            manager, wanted, stop, [&](Progress progress) { sender.send({std::move(progress)}); });
        sender.send({std::move(outcome)});
    });
    // The entity owns this task, so the task holds it weakly; a strong handle would keep both
    // alive.
    running_ = spawn([self = weak_from(this), window, receiver = std::move(receiver),
                      work = std::move(work)]() mutable -> Task<> {
        while (auto message = co_await receiver.receive()) {
            std::optional<std::string> ended;
            self.update([&](Installs& installs) { ended = installs.apply(*message); });
            if (ended)
                window.update([&](Context& context) { tamsi::push_notification(context, *ended); });
        }
    });
    notify();
}

std::optional<std::string> Installs::apply(const InstallMsg& message) {
    if (const auto* progress = std::get_if<Progress>(&message)) {
        if (jobs_.advance(*progress))
            notify();
        return std::nullopt;
    }
    const auto& outcome = std::get<InstallOutcome>(message);
    if (outcome.kind == InstallOutcome::Installed)
        math::cache::forget_failures_in_background();
    auto ended = jobs_.finish(outcome);
    notify();
    return ended;
}

void Installs::cancel(const Wanted& wanted) {
    // No `notify` here: the view changes when the job's outcome reaches `apply`.
    jobs_.cancel(wanted);
}

void Installs::forget_finished_files(Owner owner) {
    jobs_.forget_finished_files(owner);
    notify();
}

Entity<Installs> installs() {
    auto& installs = global_mut<InstallsGlobal>();
    // Later calls return this same entity, so all windows share one job slot.
    if (!installs.entity)
        installs.entity = make_entity<Installs>();
    return installs.entity;
}

}  // namespace quorbin::application::tex_manager
