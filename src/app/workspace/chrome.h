#pragma once

#include "platform/entity/entity.h"

#include <memory>
#include <optional>

namespace quorbin::core::logs {
struct Report;
}

namespace quorbin::tamsi::base {
class ResizableState;
}

namespace quorbin::application::header {
class Header;
}

namespace quorbin::application {

class SideColumn;
class SourcePane;
class StatusBar;
class Workspace;

/// What the workspace's window holds around the editor: the toolbar, the status bar, and what the layout
/// remembers from one frame to the next.
struct WorkspaceChrome {
    explicit WorkspaceChrome(Workspace& workspace);
    ~WorkspaceChrome();

    Entity<header::Header> header;
    Entity<StatusBar> status_bar;
    Entity<SideColumn> side_column;
    Entity<SourcePane> source_pane;
    /// The sizes of the document column and of the log panel below it.
    Entity<tamsi::base::ResizableState> panels;
    /// The log panel's height as last given to `panels`; none while the panel is hidden.
    std::optional<float> measured;
    /// The report whose errors the user dismissed by hiding the log panel.
    std::shared_ptr<const core::logs::Report> dismissed_report;
};

}  // namespace quorbin::application
