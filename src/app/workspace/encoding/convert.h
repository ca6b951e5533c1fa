#pragma once

#include "app/workspace/disk_sync/host.h"
#include "platform/task/task.h"
#include "support/shared_string.h"

#include <optional>

namespace quorbin::application::encoding {

/// Asks whether to convert the open file to UTF-8, and does so if the user agrees.
void offer_utf8(disk_sync::Host& host);

/// Converts the open file at `path` to UTF-8, its `inputenc` options too, and saves it. None if `path` is not
/// open any more, and so was left as it was.
std::optional<Task<Result<>>> convert_to_utf8(disk_sync::Host& host, const SharedString& path);

}  // namespace quorbin::application::encoding
