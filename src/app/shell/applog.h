#pragma once

namespace quorbin::application::applog {

/// Sends warnings and errors to Quorbin.log as well as to the standard error stream, and crashes to
/// panic.log.
void start();

/// Shows the log in the file manager; its folder, if nothing has been logged.
void show();

}  // namespace quorbin::application::applog
