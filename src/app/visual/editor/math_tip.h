#pragma once

#include "app/visual/assets.h"
#include "latex/projection/projection.h"
#include "platform/layout/geometry.h"
#include "platform/paint/color.h"
#include "platform/task/clock.h"
#include "platform/task/task.h"

#include <optional>
#include <string>

// The preview of the inline formula that holds the caret, which the editor keeps while the caret stays in it.
namespace quorbin::application::visual::editor::math_tip {

using latex::projection::ChunkId;

struct Last {
    /// The formula text the picture was typeset from.
    std::string formula;
    Picture picture;
    Rgba colour;
    float text_size = 0;
};

struct Tip {
    /// The formula's source offset.
    std::size_t key = 0;
    ChunkId chunk = 0;
    std::string formula;
    std::optional<std::string> source;
    std::optional<Instant> changed;
    std::optional<Last> last;
    bool displayed = false;
    std::optional<std::string> error;
    Task<> refresh;

    /// The last picture in `ink`: asks again when it was drawn in another colour or size, and gives none
    /// until that picture is ready.
    std::optional<Picture> last_in(const Ink& ink, Assets& assets);
};

}  // namespace quorbin::application::visual::editor::math_tip
