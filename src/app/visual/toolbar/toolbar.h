#pragma once

#include "app/common/overflow.h"
#include "platform/entity/handler.h"
#include "platform/task/task.h"
#include "platform/window/window_handle.h"
#include "support/range.h"

#include <cstddef>
#include <memory>
#include <optional>

// What the visual editor keeps for its toolbar between renders, and the requests it hands to the workspace.
namespace quorbin::application::visual::toolbar {

/// A new figure at the caret, or the figure float at `edit`.
struct FigureRequest {
    std::optional<Range> edit;

    static FigureRequest fresh() { return {}; }
    static FigureRequest of(Range figure) { return {figure}; }

    friend bool operator==(const FigureRequest&, const FigureRequest&) = default;
};

/// Where a new float goes.
struct FloatPlace {
    /// A caret when empty.
    Range range;
    /// It lies inside a multicols environment.
    bool multicols = false;
    /// The spot was found in the text and the caret stayed: the selection stands in LaTeX shown as source, or
    /// the spot lies below an environment, where no caret stands.
    bool in_source = false;

    friend bool operator==(const FloatPlace&, const FloatPlace&) = default;
};

/// The rows and columns under the pointer in the table-size picker.
struct TableSize {
    std::size_t rows = 1;
    std::size_t columns = 1;

    friend bool operator==(const TableSize&, const TableSize&) = default;
};

struct Toolbar {
    /// The measured widths of the row, kept from frame to frame.
    Overflow widths;
    /// Shared with the open picker, and kept while the editor lives.
    std::shared_ptr<TableSize> picker = std::make_shared<TableSize>();
    /// Installed by the workspace: its figure and link dialogs.
    Handler<FigureRequest> on_figure;
    Handler<> on_link;
    /// Installed by the workspace: the editor's window, in which the row's icons are drawn ahead while the
    /// editor is hidden, so that its first showing need not draw them.
    WindowHandle window;
    Task<> icons_ahead;
    bool icons_asked = false;
};

}  // namespace quorbin::application::visual::toolbar
