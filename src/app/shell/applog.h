#pragma once

#include "os/path.h"
#include "platform/window/context.h"
#include "support/log.h"

namespace quorbin::application::applog {

/// Errors, and the warnings of the program's own code: the UI framework's warnings are left out.
bool is_logged(const log::Record& record);

/// Writes each record that is logged to the standard error stream and to `file`.
log::Sink sink_into(const Path& file);

/// Sends warnings and errors to Quorbin.log as well as to the standard error stream, and crashes to
/// panic.log.
void start();

/// Shows the log in the file manager; its folder, if nothing has been logged. A failure is told in `context`.
void show(Context& context);

}  // namespace quorbin::application::applog
