#pragma once

#include "platform/entity/model.h"
#include "platform/task/task.h"

namespace quorbin::application::debounce {

/// Runs `follow_up` in an update of `owner` after `delay`, if the owner still lives. Dropping the task
/// cancels it, so storing each in the same member makes one follow-up of a burst of requests: `autosave_ =
/// debounce::after(600ms, *this, &Workspace::save)`.
template <std::derived_from<Model> Owner, typename F>
Task<> after(Duration delay, Owner& owner, F follow_up) {
    return quorbin::after(delay, owner.callback(std::move(follow_up)));
}

}  // namespace quorbin::application::debounce
