#pragma once

// Merges everything that styles characters into one list.

#include "tamsi/base/input/display/diagnostics.h"
#include "tamsi/base/input/display/line_wrapping.h"
#include "tamsi/base/input/editor_style.h"

namespace quorbin::tamsi::base::input {

class InputBaseState;

/// Longer lines are not shown to the highlighter.
inline constexpr size_t longest_highlighted_line = 10'000;

/// `above` laid over `below`, and later entries of a list over earlier ones. The result ascends without
/// overlaps.
std::vector<Highlight> combine_highlights(std::vector<Highlight> below, std::span<const Highlight> above);

HighlightStyle diagnostic_highlight_style(DiagnosticSeverity severity, std::span<const DiagnosticTag> tags,
                                          const DiagnosticColors& colors);

/// Whether the highlighter is asked too.
enum class SyntaxColors { Skip, Include };

/// The styles of the bytes `range`, ascending and without overlaps. From the bottom up they are syntax, the
/// hovered link, semantic tokens, misspellings, decorations from the newest collection to the oldest, and
/// diagnostics. They may reach beyond `range`, and leave gaps.
std::vector<Highlight> highlight_lines(const InputBaseState& state, Range range, SyntaxColors syntax);

/// Tells the wrapper which text the decorations make bold or slanted, if that may have changed.
void sync_font_spans(InputBaseState& state);

}  // namespace quorbin::tamsi::base::input
