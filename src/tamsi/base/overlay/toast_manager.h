#pragma once

#include "platform/task/clock.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace quorbin::tamsi::base {

enum class ToastPhase { Entering, Visible, Leaving };

/// The toasts on screen, the oldest first, and how long each has left. Time passes only in `advance`.
template <typename Id, typename Content>
class ToastManager {
public:
    struct ManagedToast {
        Id id;
        Content view;
        Instant last_tick;
        /// Of being visible. None for a toast that stays until it is dismissed.
        std::optional<Duration> remaining;
        ToastPhase phase = ToastPhase::Entering;
        /// In this phase.
        Duration elapsed{};

        void begin(ToastPhase next) {
            phase = next;
            elapsed = {};
        }
    };

    struct ToastAdvance {
        std::vector<Id> entered;
        std::vector<Id> expired;
        std::vector<std::pair<Id, Content>> removed;

        bool changed() const { return !entered.empty() || !expired.empty() || !removed.empty(); }
    };

    ToastManager(Duration enter_duration, Duration exit_duration)
        : enter_duration_(enter_duration), exit_duration_(exit_duration) {}

    /// Gives back the view of the toast that had this id, which goes at once.
    std::optional<Content> push(Id id, Content view, Instant now, std::optional<Duration> display_time) {
        std::optional<Content> replaced;
        if (auto old = find(id); old != toasts_.end()) {
            replaced = std::move(old->view);
            toasts_.erase(old);
        }
        toasts_.push_back({std::move(id), std::move(view), now, display_time});
        return replaced;
    }

    /// Null if there is none.
    const Content* get(const Id& id) const {
        auto toast = find(id);
        return toast == toasts_.end() ? nullptr : &toast->view;
    }

    /// Returns whether a toast began to leave.
    bool dismiss(const Id& id, Instant now) {
        auto toast = find(id);
        if (toast == toasts_.end() || toast->phase == ToastPhase::Leaving)
            return false;
        toast->begin(ToastPhase::Leaving);
        toast->last_tick = now;
        return true;
    }

    /// While `paused`, visible toasts keep their time; the others still come and go.
    ToastAdvance advance(Instant now, bool paused) {
        ToastAdvance result;
        for (ManagedToast& toast : toasts_) {
            const Duration passed = std::max(now - std::exchange(toast.last_tick, now), Duration::zero());
            toast.elapsed += passed;
            if (toast.phase == ToastPhase::Entering && toast.elapsed >= enter_duration_) {
                toast.begin(ToastPhase::Visible);
                result.entered.push_back(toast.id);
            } else if (toast.phase == ToastPhase::Visible && !paused && toast.remaining) {
                *toast.remaining -= passed;
                if (*toast.remaining <= Duration::zero()) {
                    toast.begin(ToastPhase::Leaving);
                    result.expired.push_back(toast.id);
                }
            }
            if (has_left(toast))
                result.removed.emplace_back(toast.id, toast.view);
        }
        std::erase_if(toasts_, [this](const ManagedToast& toast) { return has_left(toast); });
        return result;
    }

    auto begin() const { return toasts_.begin(); }
    auto end() const { return toasts_.end(); }
    std::size_t size() const { return toasts_.size(); }
    bool empty() const { return toasts_.empty(); }

private:
    auto find(this auto& self, const Id& id) {
        return std::ranges::find(self.toasts_, id, &ManagedToast::id);
    }
    bool has_left(const ManagedToast& toast) const {
        return toast.phase == ToastPhase::Leaving && toast.elapsed >= exit_duration_;
    }

    std::deque<ManagedToast> toasts_;
    Duration enter_duration_;
    Duration exit_duration_;
};

}  // namespace quorbin::tamsi::base
