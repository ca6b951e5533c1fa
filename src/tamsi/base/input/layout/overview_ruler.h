#pragma once

#include "platform/paint/shapes.h"
#include "tamsi/base/input/display/decorations.h"

#include <array>

namespace quorbin::tamsi::base::input {

class DisplayMap;

/// The display rows that a decoration marks.
struct DecorationRows {
    /// Empty for a mark on the top edge of a row.
    Range rows;
    bool first_line_hidden = false;
};

DecorationRows decoration_rows(const DisplayMap& map, Range range);

/// Where the overview ruler lies, and what it stands for.
struct RulerTrack {
    Bounds bounds;
    /// Of the content with its padding.
    double total_height = 0;
    float top_padding = 0;
    float line_height = 0;
    Hsla default_color;
};

/// The rows of the marks along the scrollbar. They are kept until the decorations or the rows change.
class OverviewRulerRows {
public:
    /// Neighbouring marks of one lane and colour make one quad.
    std::vector<Quad> layout_overview_ruler(const DecorationCollections<OverviewRulerDecoration>& decorations,
                                            const DisplayMap& map, const RulerTrack& track);

private:
    struct Entry {
        OverviewRulerLane lane;
        std::optional<Hsla> color;
        Range rows;
    };

    void update(const DecorationCollections<OverviewRulerDecoration>& decorations, const DisplayMap& map);

    std::array<uint64_t, 6> key_{};
    std::vector<Entry> entries_;
};

}  // namespace quorbin::tamsi::base::input
