#pragma once

#include "core/projects/templates.h"
#include "platform/entity/handler.h"

namespace quorbin::application::dashboard {

struct NewProjectChoice {
    /// Fit for a folder.
    std::string name;
    core::templates::Template from;
};

/// Shows the dialog, with that template highlighted.
void ask_new_project(std::size_t template_index, Context& context, Handler<NewProjectChoice> accepted);

}  // namespace quorbin::application::dashboard
