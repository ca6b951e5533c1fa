#pragma once

#include "latex/projection/projection.h"

#include <string>

namespace quorbin::application::visual::rows {

/// The text that the visual editor shows for the source from `start` to `end`, as a reader sees it with the
/// caret elsewhere: the words of the leaves it touches, joined by single spaces. An atom gives its chip's
/// text, else its source.
std::string drawn(const latex::projection::Projection& projection, latex::projection::At start,
                  latex::projection::At end);

}  // namespace quorbin::application::visual::rows
