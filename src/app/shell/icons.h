#pragma once

#include "support/embedded.h"

namespace quorbin::application::icons {

/// The icons that Quorbin has beyond the component library's, by paths such as "icons/omega.svg".
const EmbeddedFiles& own();

}  // namespace quorbin::application::icons
