#pragma once

#include "platform/entity/entity.h"
#include "platform/task/task.h"
#include "support/result.h"

#include <string>

namespace quorbin::application {
class Workspace;
}

namespace quorbin::application::alert {

/// Waits for `save` before an action that must see the saved files. When it fails, alerts "Couldn't save, so
/// {what}: {error}" and yields false: the caller then does not act.
Task<bool> saved_before(Task<Result<>> save, std::string what, WeakEntity<Workspace> workspace);

}  // namespace quorbin::application::alert
