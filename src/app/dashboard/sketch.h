#pragma once

#include "platform/element/element.h"

namespace quorbin::application::dashboard {

/// A schematic first page of what a template makes.
struct Sketch {
    enum class Paper : std::uint8_t { Page, Slide };
    enum class Tone : std::uint8_t { Dark, Light, Accent, White };

    /// A bar, in fractions of the paper.
    struct Mark {
        float x, y, w, h;
        Tone tone;
    };

    /// Into `core::templates::all()`.
    std::size_t template_index = 0;
    Paper paper = Paper::Page;
    std::vector<Mark> marks;

    Element thumbnail_scaled(float scale) const;
};

/// One for each template, in the order they are offered.
std::span<const Sketch> sketches();

}  // namespace quorbin::application::dashboard
