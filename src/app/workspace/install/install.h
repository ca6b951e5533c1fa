#pragma once

#include "platform/element/element.h"
#include "platform/window/context.h"

#include <optional>
#include <string>

namespace quorbin::core::logs {
struct Report;
}

namespace quorbin::application {
class Workspace;
}

/// Installing the packages that a compile found missing, through the application's one record of installs.
namespace quorbin::application::install {

/// Redraws the workspace whenever an install moves on, and forgets the finished installs of the files it
/// asked for as a compile starts.
void follow_installs(Workspace& workspace);
/// The install row of the card at `index`, if its hint names a missing file and the compile found a package
/// manager.
std::optional<Element> render_install(const Workspace& workspace, const core::logs::Report& report,
                                      size_t index);

}  // namespace quorbin::application::install
