#pragma once

#include "platform/layout/geometry.h"
#include "platform/text/shaped_line.h"

#include <array>

namespace quorbin {
class Context;
}

namespace quorbin::tamsi::base::input {

/// From the text outwards.
enum class GutterColumnKind : uint8_t { Fold, LineNumbers, Icons, Decorations };

struct GutterColumn {
    float x = 0;
    float width = 0;
};

/// The columns beside the text of a code editor. Positions count from the element's left edge.
struct GutterLayout {
    static constexpr float default_gap = 6;

    float x = 0;
    /// Between the text and the first column.
    float gap = 0;
    /// By `GutterColumnKind`; zero for one that is not shown.
    std::array<float, 4> column_widths{};
    size_t digits = 0;
    bool on_right = false;

    /// Zero if there is no gutter.
    float width() const;
    GutterColumn gutter_column(GutterColumnKind kind) const;
    std::optional<GutterColumnKind> column_at(float position) const;
    /// Where something `item_width` wide goes: a line number towards the text, anything else away from it.
    float item_x(GutterColumnKind kind, float item_width) const;
};

/// How many digits the gutter makes room for.
size_t line_number_len(size_t line_count);

/// The gutter of an element at `bounds` in the window, with the padding around it.
Bounds editor_gutter_bounds(Bounds bounds, Edges padding, const GutterLayout& gutter);
/// `bounds` without the side that `gutter` takes.
Bounds editor_text_bounds(Bounds bounds, Bounds gutter, bool gutter_on_right);

/// Measures and shapes line numbers. This base class sets them in the style that it is given.
class EditorLineNumberRenderer {
public:
    struct Measure {
        float width = 0;
        float gap = GutterLayout::default_gap;
    };

    virtual ~EditorLineNumberRenderer() = default;

    virtual Measure measure_line_numbers(size_t digits, const TextStyle& style, Context& context) const;
    virtual ShapedLine shape_line_number(size_t number, bool is_current, const TextStyle& style,
                                         Context& context) const;
    /// How far the numbers are moved down to stand on the baseline of text in `style`.
    virtual float resolve_line_number_baseline_offset(const TextStyle&, Context&) const { return 0; }
};

}  // namespace quorbin::tamsi::base::input
