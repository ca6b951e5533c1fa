#pragma once

#include "platform/text/font_library.h"
#include "platform/text/glyph_layout.h"
#include "support/bidi.h"

#include <cstddef>
#include <span>
#include <string_view>

struct hb_buffer_t;

namespace quorbin {

/// The font of a line's bytes from the end of the span before it up to `end`.
struct FontSpan {
    std::size_t end = 0;
    Font font;

    bool operator==(const FontSpan&) const = default;
};

/// Whether `character` is shaped as a space: fonts have nothing useful for controls and line separators.
bool is_shown_blank(char32_t character);

/// Cuts a line into pieces of one face, script and direction, and has HarfBuzz turn each into glyphs.
class Shaper {
public:
    explicit Shaper(FontLibrary& fonts);
    Shaper(const Shaper&) = delete;
    Shaper& operator=(const Shaper&) = delete;
    ~Shaper();

    /// `spans` must end on character boundaries, and the last one at the end of `text`. Its runs are ordered
    /// under `base`, or else under the direction of its first strong character: a part of a longer paragraph
    /// gives that of the paragraph.
    GlyphLayout shape(std::string_view text, float font_size, std::span<const FontSpan> spans,
                      std::optional<bidi::Direction> base = std::nullopt);

private:
    struct Piece;

    std::vector<Piece> itemize(std::string_view text, std::span<const FontSpan> spans);
    const FontFace& face_for_grapheme(const Font& font, std::string_view grapheme);
    /// Appends the glyphs of `piece` at `pen`, and moves that on.
    void shape_piece(const Piece& piece, GlyphLayout& layout, double& pen);

    FontLibrary& fonts_;
    hb_buffer_t* buffer_;
};

}  // namespace quorbin
