#pragma once

#include "latex/labels/numbers.h"
#include "latex/projection/projection.h"
#include "platform/element/list.h"
#include "tamsi/base/input/state.h"

#include <cstddef>

// How the visual editor's projection and rows follow the source, shown and hidden alike.
namespace quorbin::application::visual::editor {

/// What changed in the source since the projection last saw it; the whole text when the source can no longer
/// tell, or when its account does not fit the projection's text.
latex::projection::SourceEdit source_edit(const tamsi::base::input::InputBaseState& state,
                                          const latex::projection::Projection& projection);

/// Makes in `built`, synced with a whole text, what the rows' first build would ask for, each a pass over the
/// whole text: the theorems' numbers and, with a compile's `numbers`, the displays' numbers; and the views of
/// the `around` chunks on each side of the one at `caret`, where the view first shows.
void prepare_first_rows(const latex::projection::Projection& built, const latex::labels::Numbers* numbers,
                        latex::projection::At caret, std::size_t around);

/// Tells `rows` what a sync of the projection replaced and what it built again.
void splice_rows(const ListState& rows, const latex::projection::SyncResult& result);

}  // namespace quorbin::application::visual::editor
