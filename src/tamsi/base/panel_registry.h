#pragma once

#include "platform/element/element.h"

#include <functional>
#include <map>
#include <string>

namespace quorbin::tamsi::base {

/// A global: how to build each kind of dockable panel, by its name.
struct PanelRegistry {
    std::map<std::string, std::function<AnyView(Context&)>> builders;
};

}  // namespace quorbin::tamsi::base
