/*
 * Turns a provider's colours into a list sorted by start, and the part of it that reaches into
 * some lines into swatches.
 */
#include "tamsi/base/input/features/document_colors.h"

#include <algorithm>

namespace quorbin::tamsi::base::input {

std::optional<std::vector<DocumentColor>>
document_colors_from_response(std::span<const lsp::ColorInformation> response) {
    constexpr size_t max_colors = 10'000;
    // One colour too many drops the whole answer rather than its tail.
    if (response.size() > max_colors)
        return std::nullopt;
    std::vector<DocumentColor> colors;
    colors.reserve(response.size());
    for (const auto& [range, color] : response)
        colors.push_back({range, Hsla::from_rgba(color)});
    std::ranges::stable_sort(colors, {}, [](const DocumentColor& color) { return color.range.start; });
    return colors;
}

std::vector<ColorSwatch> document_color_swatches(std::span<const DocumentColor> colors, const Rope& text,
                                                 Range lines) {
    std::vector<ColorSwatch> swatches;
    for (const auto& [positions, color] : colors) {
        if (positions.start.line >= lines.end)
            break;
        if (positions.end.line < lines.start)
            continue;
        if (const Range range = positions_to_range(text, positions); !range.empty())
            swatches.push_back({range, color});
    }
    return swatches;
}

}  // namespace quorbin::tamsi::base::input
