#pragma once

#include "tamsi/base/input/features/protocol.h"

#include <optional>
#include <span>
#include <vector>

namespace quorbin::tamsi::base::input {

/// A stretch of text that names a colour. Edits do not move it.
struct DocumentColor {
    PositionRange range;
    Hsla color;

    bool operator==(const DocumentColor&) const = default;
};

struct ColorSwatch {
    Range range;
    Hsla color;

    bool operator==(const ColorSwatch&) const = default;
};

/// In the order of their starts. None if there are too many to draw.
std::optional<std::vector<DocumentColor>>
document_colors_from_response(std::span<const lsp::ColorInformation> response);

/// Those `colors` that reach into the buffer lines `lines`.
std::vector<ColorSwatch> document_color_swatches(std::span<const DocumentColor> colors, const Rope& text,
                                                 Range lines);

}  // namespace quorbin::tamsi::base::input
