#pragma once

#include <optional>
#include <string>

/// A program started from the desktop does not get the PATH that the user's shell finds TeX by.
namespace quorbin::core::env {

/// Adds the login shell's folders and the usual ones of TeX and other tools to the end of PATH. It sets an
/// environment variable, so it belongs at start-up, before other threads run.
void fix_path();

/// The PATH of the user's login shell, if that answers within three seconds.
std::optional<std::string> login_shell_path();

}  // namespace quorbin::core::env
