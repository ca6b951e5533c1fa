#pragma once

#include "os/path.h"
#include "support/result.h"

#include <span>
#include <string_view>

namespace quorbin::core::templates {

/// What a new project can start from.
struct Template {
    std::string_view name;
    std::string_view description;
    std::string_view document_class;
    std::string_view assets;  ///< Its files are in this folder of assets/templates.
};

/// The order is fixed, since the dashboard refers to templates by their index. The blank one is first.
std::span<const Template> all();

/// Makes `folder`, which must be new and whose parent must exist, and writes the template's files into it.
Result<> create(const Path& folder, const Template& from);

}  // namespace quorbin::core::templates
