#pragma once

// Lines that are ready to paint: a shared layout, and the colours and decorations of its bytes.

#include "platform/text/glyph_layout.h"
#include "platform/text/text_style.h"

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quorbin {

class Scene;

/// The part of a text run that shaping does not depend on. It reaches up to byte `end` of its line.
struct DecorationRun {
    std::size_t end = 0;
    Hsla color;
    std::optional<Hsla> background_color;
    std::optional<UnderlineStyle> underline;
    std::optional<StrikethroughStyle> strikethrough;

    bool operator==(const DecorationRun&) const = default;
};

/// One unbroken line. The default is an empty one.
struct ShapedLine {
    /// Never null, and shared with the text system's cache: replace it to move glyphs.
    std::shared_ptr<const GlyphLayout> layout = empty_layout();
    std::vector<DecorationRun> decorations;

    std::string_view text() const { return layout->text; }
    std::size_t len() const { return layout->len(); }
    float width() const { return layout->width; }
    float ascent() const { return layout->ascent; }
    float descent() const { return layout->descent; }
    std::span<const ShapedGlyph> glyphs() const { return layout->glyphs; }

    float x_for_index(std::size_t index) const { return layout->x_for_index(index); }
    std::optional<std::size_t> index_for_x(float x) const { return layout->index_for_x(x); }
    std::size_t closest_index_for_x(float x) const { return layout->closest_index_for_x(x); }

    /// Paints the glyphs, underlines and strikethroughs, centred in the `line_height` below `origin` and
    /// aligned within `align_width`, if there is one.
    void paint(Scene& scene, Point origin, float line_height, TextAlign align = TextAlign::Left,
               std::optional<float> align_width = {}) const;
    /// Paints the runs' backgrounds, so that a selection can go between them and the glyphs.
    void paint_background(Scene& scene, Point origin, float line_height, TextAlign align = TextAlign::Left,
                          std::optional<float> align_width = {}) const;

    static std::shared_ptr<const GlyphLayout> empty_layout();
};

/// One line of a text, broken into rows.
struct WrappedLine {
    /// Never null. The same text, fonts and width give the same object for as long as anyone holds it.
    std::shared_ptr<const WrappedLayout> layout;
    std::vector<DecorationRun> decorations;

    std::string_view text() const { return layout->unwrapped->text; }
    std::size_t len() const { return layout->len(); }
    std::size_t row_count() const { return layout->row_count(); }
    float width() const { return layout->width(); }
    Size size(float line_height) const { return layout->size(line_height); }

    /// As `ShapedLine::paint`, each row moved by its own `align_offset`.
    void paint(Scene& scene, Point origin, float line_height, TextAlign align = TextAlign::Left,
               std::optional<float> align_width = {}) const;
    void paint_background(Scene& scene, Point origin, float line_height, TextAlign align = TextAlign::Left,
                          std::optional<float> align_width = {}) const;
};

}  // namespace quorbin
