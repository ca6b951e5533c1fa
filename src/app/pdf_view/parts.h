#pragma once

#include "app/pdf_view/pdf_view.h"
#include "platform/element/div.h"

// The pieces of the view's drawing that need none of its state.
namespace quorbin::application::pdf_view {

/// A box over a page, placed by a rectangle in points.
Div text_overlay_rect(const pdf::Rect& rect, Hsla colour, float zoom);
/// The same, grown by a pixel on each side and outlined, for the current match.
Div found_rect(const pdf::Rect& rect, Hsla fill, std::optional<Hsla> outline, float zoom);
/// A box placed in pixels.
Div overlay_rect(Hsla colour, float left, float top, float width, float height);

/// Over pages that an earlier compile made.
Element stale_banner();
/// In place of pages, when there are none.
Element empty_state(CompileMark mark);

/// A key binding as the platform writes it: "Ctrl+Shift+S", or "⇧⌘S" on a Mac.
std::string key_cap(std::string_view binding);
/// Focuses `input` so that typing replaces its text.
void select_for_typing(InputState& input);

}  // namespace quorbin::application::pdf_view
