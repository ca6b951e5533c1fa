#pragma once

#include "platform/paint/color.h"
#include "platform/paint/image.h"
#include "support/range.h"

#include <memory>
#include <optional>
#include <vector>

namespace quorbin::tamsi::base::input {

struct GutterIcon {
    Svg icon;
    Hsla color;
};

/// A mark on a whole buffer line.
struct LineDecoration {
    size_t line = 0;
    std::optional<Hsla> background;
    std::optional<GutterIcon> gutter_icon;
};

/// Is asked for the visible lines in every frame, and must answer from what it knows already.
class LineDecorationProvider {
public:
    virtual ~LineDecorationProvider() = default;

    virtual std::vector<LineDecoration> line_decorations(Range lines) = 0;
    /// Whether the gutter needs a column for icons. If not, the provider's icons are ignored.
    virtual bool has_gutter_icons() const { return false; }
};

class LineDecorationProviders {
public:
    /// Returns the provider's number. A null one is ignored.
    size_t add(std::shared_ptr<LineDecorationProvider> provider);

    bool has_gutter_icons() const;
    /// Provider after provider, without those for other lines.
    std::vector<LineDecoration> query(Range lines) const;

private:
    std::vector<std::shared_ptr<LineDecorationProvider>> providers_;
};

}  // namespace quorbin::tamsi::base::input
