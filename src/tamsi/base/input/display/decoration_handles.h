#pragma once

// How the application attaches decorations and providers to an input. Each of these calls redraws it.

#include "platform/entity/entity.h"
#include "support/result.h"
#include "tamsi/base/input/display/decorations.h"
#include "tamsi/base/input/display/diagnostics.h"
#include "tamsi/base/input/display/line_decorations.h"
#include "tamsi/base/input/display/spacer_map.h"

namespace quorbin::tamsi::base::input {

class InputBaseState;

/// One list of decorations in an input. It does not keep the input alive, and dropping it removes nothing.
/// Changes update the input, so it must not be in an update; they fail once it is gone.
template <typename Decoration>
struct DecorationCollection {
    WeakEntity<InputBaseState> editor;
    DecorationCollectionId id = 0;

    /// Does nothing after `dispose`.
    Result<void> set(std::vector<Decoration> decorations) const;
    /// Replaces those that start within `region` by `decorations`, for a list kept in the order of its
    /// starts: those outside it stay where the edits moved them.
    Result<void> set_within(Range region, std::vector<Decoration> decorations) const
        requires std::equality_comparable<Decoration>;
    Result<void> clear() const { return set({}); }
    Result<void> dispose() const;
    /// Where edits have moved the decorations that are left, in the order they were given.
    std::vector<Range> get_ranges() const;
    /// Grows whenever its decorations change, by `set` or by an edit that moves or cuts them; none once the
    /// collection or its input is gone.
    std::optional<uint64_t> version() const;
};

using TextDecorationCollection = DecorationCollection<TextDecoration>;
using RangeDecorationCollection = DecorationCollection<RangeDecoration>;
using GutterDecorationCollection = DecorationCollection<GutterDecoration>;
using OverviewRulerDecorationCollection = DecorationCollection<OverviewRulerDecoration>;

/// Where two collections style the same characters, the older one wins.
TextDecorationCollection create_decorations_collection(InputBaseState& state,
                                                       std::vector<TextDecoration> decorations);
RangeDecorationCollection create_range_decorations_collection(InputBaseState& state,
                                                              std::vector<RangeDecoration> decorations);
/// The first one widens the gutter, even while it is empty.
GutterDecorationCollection create_gutter_decorations_collection(InputBaseState& state,
                                                                std::vector<GutterDecoration> decorations);
OverviewRulerDecorationCollection
create_overview_ruler_decorations_collection(InputBaseState& state,
                                             std::vector<OverviewRulerDecoration> decorations);

struct LineDecorationCollection {
    WeakEntity<InputBaseState> editor;
    size_t id = 0;
};

/// The provider stays for as long as the input lives.
LineDecorationCollection create_line_decorations_collection(InputBaseState& state,
                                                            std::shared_ptr<LineDecorationProvider> provider);

void set_spacer_provider(InputBaseState& state, std::shared_ptr<SpacerProvider> provider);
/// Has the next frame ask the provider again.
void refresh_spacers(InputBaseState& state);

/// Replaces the diagnostics of the present text, and redraws the input if it draws its own text.
void set_diagnostics(InputBaseState& state, std::vector<Diagnostic> diagnostics);

}  // namespace quorbin::tamsi::base::input
