#pragma once

#include <cstddef>

namespace quorbin::tamsi::base::input {

class InputBaseState;

/// Which way a reveal may move the view.
enum class ScrollLimit { EitherWay, TowardsStart, TowardsEnd };

/// Whether a code editor keeps some rows in view above and below what it reveals.
enum class CaretPadding { None, Rows };

/// Has the next frame scroll the least that shows `offset`. Does nothing before the first layout.
void scroll_to_with_padding(InputBaseState& state, size_t offset, ScrollLimit limit = ScrollLimit::EitherWay,
                            CaretPadding padding = CaretPadding::None);

/// Shows the top left of a new text, and forgets the requests that were made for the old one.
void scroll_to_origin(InputBaseState& state);

}  // namespace quorbin::tamsi::base::input
