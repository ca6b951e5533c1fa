#pragma once

#include "app/visual/assets.h"
#include "latex/labels/numbers.h"
#include "platform/element/element.h"
#include "platform/paint/color.h"

#include <optional>
#include <utility>
#include <variant>
#include <vector>

// The equation numbers beside a displayed formula, on the side where the document puts them.
namespace quorbin::application::visual::rows::numbers {

using latex::labels::Number;

/// Each number at the height of its row's baseline, from the top of the picture.
using Rows = std::vector<std::pair<float, Number>>;
/// The blank bands above and below the picture's ink, which the numbers are spread between.
struct Margins {
    float top = 0;
    float bottom = 0;

    bool operator==(const Margins&) const = default;
};

struct Tags {
    /// One per row of the display; none for a row without a number.
    std::vector<std::optional<Number>> numbers;
    std::variant<Rows, Margins> placement = Margins{};
    bool right = true;

    bool any() const;
    bool operator==(const Tags&) const = default;
};

/// The number, in `normal` when it is current and in `muted` otherwise.
Element badge(const Number& number, Hsla normal, Hsla muted);

/// `picture` with its numbers in a column beside it, balanced by an invisible one on the other side.
Element beside(const Tags& tags, Element picture, float text_size);

/// The heights of the blank bands above and below the ink of `picture`, in logical pixels.
Margins blank(const Picture& picture);

}  // namespace quorbin::application::visual::rows::numbers
