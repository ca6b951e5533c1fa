#pragma once

#include "math/equation.h"
#include "math/mask.h"
#include "os/path.h"
#include "pdf/page_image.h"
#include "support/result.h"

#include <span>
#include <stop_token>

namespace quorbin::math {

struct PageError {
    std::string message;
    std::optional<size_t> line;  ///< From 1 at the picture's first line; none if the error lies outside it.

    bool operator==(const PageError&) const = default;
};

/// A typeset picture.
struct Typeset {
    pdf::PageImage image;
    /// The baselines of its equation numbers, in pixels from the top, ascending.
    std::vector<float> marks;
    std::optional<PageError> error;
    /// `mask::Mask::of` the picture, in place of `image`, which is then empty, when it was asked for so.
    std::optional<mask::Mask> mask;
};

/// How `render_each` gives back its pictures.
enum class Pictured : std::uint8_t {
    AsImages,  ///< In `Typeset::image`.
    /// In `Typeset::mask`, each made as soon as its page is drawn and cropped, and its page let go: a book's
    /// formulas, a batch of thousands, are never held at once in full colour.
    AsMasks,
};

/// One picture for each equation, cropped to its ink (an inline formula sideways only), at `scale` pixels a
/// point. A TeX error in an equation comes back with its picture, and always has a line. This blocks; calls
/// for one `folder` take turns.
Result<std::vector<Typeset>> render_each(const Path& folder, std::string_view preamble,
                                         std::span<const Equation> equations, float scale,
                                         std::stop_token stop = {}, Pictured pictured = Pictured::AsImages);

/// The first of an engine's `errors` for each picture, given the lines that they start on. An error that lies
/// in none of them counts for all.
std::vector<std::optional<PageError>> pages_in_error(std::string_view errors, std::span<const size_t> starts);

/// How a picture is cut from its page.
struct Crop {
    bool rows = false;    ///< The rows too.
    bool columns = true;  ///< The columns, unless they were cut already.
    /// If set, as many columns are kept on the right as on the left, so that the middle of the page stays in
    /// the middle, and a blank between a formula and a tag at the margin is narrowed to this many columns.
    std::optional<size_t> centred_with_gap;
};

/// Cuts off the columns and the rows that are more than `margin` from any ink, as `crop` says; gives the
/// number of rows cut off above.
size_t crop_to_ink(pdf::PageImage& image, size_t margin, Crop crop = {});

}  // namespace quorbin::math
