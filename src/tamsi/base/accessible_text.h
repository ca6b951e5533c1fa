#pragma once

#include "platform/element/element_id.h"
#include "platform/window/accessibility.h"
#include "support/range.h"

#include <functional>
#include <string_view>

namespace quorbin {
class Div;
class Rope;
}  // namespace quorbin

namespace quorbin::tamsi::base {

/// In bytes.
struct TextSelectionEnds {
    size_t anchor = 0;
    size_t head = 0;
};

/// A text as screen readers walk through it: in runs of grapheme clusters, none longer than a line.
class A11yTextRuns {
public:
    /// Where those bytes are drawn, in device pixels.
    using Measure = std::function<std::optional<Bounds>(Range)>;

    /// `owner` tells these runs from others in the window. None if a cluster is too long to be described.
    static std::optional<A11yTextRuns> capture(ElementId owner, std::string_view text,
                                               std::optional<TextSelectionEnds> selection,
                                               const Measure& measure = {});
    /// The same for only the few thousand bytes around the head of `selection`.
    static std::optional<A11yTextRuns> capture_excerpt(ElementId owner, const Rope& text,
                                                       TextSelectionEnds selection);

    /// Makes the runs children of the node of `box`, and gives that node the selection.
    void push(Div& box) &&;

    /// Never empty.
    std::vector<AccessibilityNode> runs;
    std::optional<AccessibilityTextSelection> selection;
};

}  // namespace quorbin::tamsi::base
