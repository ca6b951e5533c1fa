#pragma once

#include "platform/element/parent.h"
#include "tamsi/base/input/state.h"

namespace quorbin::tamsi {

class SearchPanel;

struct InputOverlays {
    /// The find panel, while the search is open.
    Element panel;
    /// The menus at the caret and the popovers of a code editor. They place themselves.
    Elements popovers;
};

/// Called in each frame of an input, outside its update. What the overlays must remember is kept with the
/// input, for as long as any of them shows.
InputOverlays render_overlays(const Entity<base::input::InputBaseState>& input, Context& context);

/// The find panel, if it shows its replace row.
Entity<SearchPanel> replace_panel(const base::input::InputBaseState& input);

}  // namespace quorbin::tamsi
