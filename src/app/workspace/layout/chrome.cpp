/*
 * Builds the views around the open document once, along with the panel state that keeps the log
 * panel's height between frames.
 */
#include "app/workspace/chrome.h"

#include "app/workspace/header/header.h"
#include "app/workspace/layout/workspace_layout.h"
#include "app/workspace/status_bar/status_bar.h"
#include "app/workspace/workspace.h"
#include "core/logs/report.h"
#include "core/project/project.h"
#include "tamsi/base/controls/resizable/resizable_state.h"

namespace quorbin::application {

// Reads the project's root and the source editor, so the workspace must already have both.
WorkspaceChrome::WorkspaceChrome(Workspace& workspace)
    : header(make_entity<application::header::Header>(workspace.project->root(), entity_from(&workspace))),
      status_bar(make_entity<StatusBar>(entity_from(&workspace), workspace.source)),
      side_column(make_entity<SideColumn>(entity_from(&workspace))),
      source_pane(make_entity<SourcePane>(entity_from(&workspace))),
      panels(make_entity<tamsi::base::ResizableState>()) {}

// Defaulted here, below the headers that define the views.
WorkspaceChrome::~WorkspaceChrome() = default;

}  // namespace quorbin::application
