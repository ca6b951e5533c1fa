#pragma once

#include "platform/layout/geometry.h"
#include "platform/text/font.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct hb_font_t;

namespace quorbin {

/// One face of a font file, at no particular size: its measures are in ems.
class FontFace {
public:
    struct Source {
        std::string path;
        int index = 0;  ///< The face in a collection and, from bit 16 up, the instance of a variable font.
        /// For a family that has no such face of its own.
        bool embolden = false;
        bool slant = false;

        auto operator<=>(const Source&) const = default;
    };

    /// How much thicker `embolden` makes the stems, in ems.
    static constexpr float embolden_amount = 1.0F / 28;
    /// How far `slant` moves a point to the right for each unit of its height.
    static constexpr float slant_amount = 0.2F;

    /// Null unless the file is an OpenType font. It is mapped, not read.
    static std::unique_ptr<FontFace> open(Source source);

    /// Takes over `shaper_font`.
    FontFace(Source source, hb_font_t* shaper_font);
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    ~FontFace();

    const Source& source() const { return source_; }
    /// The whole file.
    std::string_view bytes() const { return bytes_; }
    hb_font_t* shaper_font() const { return shaper_font_; }
    /// The unit of what the shaper answers.
    int units_per_em() const { return units_per_em_; }

    bool covers(char32_t character) const;
    bool covers_ascii() const { return covers_ascii_; }
    FontMetrics metrics(float font_size) const;
    /// The width of the glyph for `character`, or of the one that stands for missing characters.
    float advance(char32_t character) const;

    /// The box around a glyph's ink, relative to its origin on the baseline. Empty for a blank.
    Bounds ink_bounds(std::uint32_t glyph) const {
        return glyph < ink_.size() && ink_[glyph].width() >= 0 ? ink_[glyph] : measure_ink(glyph);
    }

private:
    Bounds measure_ink(std::uint32_t glyph) const;

    Source source_;
    hb_font_t* shaper_font_;
    std::string_view bytes_;
    int units_per_em_;
    FontMetrics metrics_;
    bool covers_ascii_ = true;
    mutable std::vector<Bounds> ink_;  // By glyph; a negative width until it is measured.
};

}  // namespace quorbin
