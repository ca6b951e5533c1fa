#pragma once

#include "tamsi/component/highlighter/injection/finder.h"

namespace quorbin::tamsi::highlighter {

/// Brings `set` up to date with its newly parsed host, looking only around the changes where that is safe.
/// False, with nothing changed, if `budget` runs out.
bool update_injections(InjectionSet& set, InjectionHost host, const syntax::Budget& budget);

/// Parses as many of the deferred layers that `range` shows as one frame can afford. One that fails is
/// dropped. Returns whether it tried any.
bool parse_deferred_injections(InjectionSet& set, const Rope& text, Range range, bool limit_layer_time);

}  // namespace quorbin::tamsi::highlighter
