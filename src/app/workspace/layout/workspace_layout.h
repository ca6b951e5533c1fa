#pragma once

#include "platform/element/element.h"

namespace quorbin::application {

class Workspace;

/// The window of an open project. It first readies what the frame decides: the marker that says the
/// workspace is on screen, and the log panel's height.
Element render_workspace(Workspace& workspace, Context& context);

/// The room that the workspace needs to show every pane of its layout at the pane's least size. It leaves
/// out what the symbols take, which grows with the window.
Size min_workspace_size(const Workspace& workspace, const Context& context);

/// Where the open file is shown: a hint, an image, or the editor.
Element render_document(Workspace& workspace, Context& context);

/// The column beside the editor: the review comments, the search, or the file tree and the outline. It draws
/// from the workspace on its own, so that a frame in which only the editor changed leaves it as it was.
class SideColumn final : public View {
public:
    explicit SideColumn(const Entity<Workspace>& workspace);

    Element render(Context& context) override;

private:
    WeakEntity<Workspace> workspace_;
};

/// The source editor, with the formulas' pictures drawn over it. It draws on its own, so that a key in the
/// editor leaves the workspace's frame around it as it was.
class SourcePane final : public View {
public:
    explicit SourcePane(const Entity<Workspace>& workspace);

    Element render(Context& context) override;

private:
    WeakEntity<Workspace> workspace_;
};

}  // namespace quorbin::application
