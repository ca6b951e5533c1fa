#pragma once

/// The language features that cover the whole text of a code editor: colours, semantic tokens and inlay
/// hints.
namespace quorbin::tamsi::base::input {

class InputBaseState;

/// Asks each of their providers once the text has been left alone for a moment. An answer that equals what is
/// shown causes no redraw.
void refresh_language_features(InputBaseState& state);
/// Drops what they answered and cancels their requests, and those for hovers and definitions.
void reset_language_features(InputBaseState& state);

}  // namespace quorbin::tamsi::base::input
